'use strict';
// The technician's pages: find an item by its code (typed or read from the
// label's QR code by the camera), its card, and recording an inspection with
// its checklist, defects and photographs. A recorded inspection is first kept
// in the browser (IndexedDB) with its own key and removed from there once the
// server has stored it, so an inspection recorded without connection is sent
// when the connection returns; the server stores each key once.
(function () {
  const API = '/api/technik';
  const $ = (sel) => document.querySelector(sel);

  // ---- small helpers -------------------------------------------------------
  function el(tag, attrs, ...children) {
    const e = document.createElement(tag);
    for (const [k, v] of Object.entries(attrs || {})) {
      if (v === undefined || v === null || v === false) continue;
      if (k === 'text') e.textContent = v;
      else if (k.startsWith('on')) e.addEventListener(k.slice(2), v);
      else if (v === true) e.setAttribute(k, '');
      else e.setAttribute(k, v);
    }
    for (const c of children.flat(Infinity)) {
      if (c === null || c === undefined || c === false) continue;
      e.append(c instanceof Node ? c : document.createTextNode(String(c)));
    }
    return e;
  }
  function show(id) {
    for (const s of ['hledani', 'karta', 'formular', 'hotovo']) $('#' + s).hidden = s !== id;
    window.scrollTo(0, 0);
  }
  let messageTimer = 0;
  function message(text, error) {
    const z = $('#zprava');
    z.textContent = text;
    z.className = 'zprava' + (error ? ' chyba' : '');
    z.hidden = false;
    clearTimeout(messageTimer);
    messageTimer = setTimeout(() => { z.hidden = true; }, error ? 9000 : 5000);
  }
  function newKey() {
    if (window.crypto && crypto.randomUUID) return crypto.randomUUID();
    const b = crypto.getRandomValues(new Uint8Array(16));
    b[6] = (b[6] & 0x0f) | 0x40; b[8] = (b[8] & 0x3f) | 0x80;
    const h = Array.from(b, (x) => x.toString(16).padStart(2, '0')).join('');
    return `${h.slice(0, 8)}-${h.slice(8, 12)}-${h.slice(12, 16)}-${h.slice(16, 20)}-${h.slice(20)}`;
  }
  // Today as the pages write dates (d.m.yyyy).
  function today() {
    const d = new Date();
    return `${d.getDate()}.${d.getMonth() + 1}.${d.getFullYear()}`;
  }
  class NetworkError extends Error {}
  class ServerError extends Error {
    constructor(status, text) { super(text); this.status = status; }
  }
  // Calls through TZ.zavolej (the session's CSRF token, the login redirect);
  // no connection or a server failing (5xx) is a NetworkError: the call may be repeated.
  async function api(method, url, body) {
    try {
      return await TZ.zavolej(method, url, body);
    } catch (e) {
      if (e.offline || (e.status && e.status >= 500)) throw new NetworkError(e.message);
      throw new ServerError(e.status || 0, e.message);
    }
  }

  // ---- the queue of recorded inspections (IndexedDB) -----------------------
  const queue = {
    db: null,
    open() {
      if (this.db) return Promise.resolve(this.db);
      return new Promise((resolve, reject) => {
        const rq = indexedDB.open('tavozz-technik', 1);
        rq.onupgradeneeded = () => rq.result.createObjectStore('fronta', { keyPath: 'klic' });
        rq.onsuccess = () => { this.db = rq.result; resolve(this.db); };
        rq.onerror = () => reject(rq.error);
      });
    },
    async run(mode, fn) {
      const db = await this.open();
      return new Promise((resolve, reject) => {
        const tx = db.transaction('fronta', mode);
        const rq = fn(tx.objectStore('fronta'));
        tx.oncomplete = () => resolve(rq ? rq.result : undefined);
        tx.onerror = () => reject(tx.error);
      });
    },
    put(item) { return this.run('readwrite', (s) => s.put(item)); },
    remove(klic) { return this.run('readwrite', (s) => s.delete(klic)); },
    all() { return this.run('readonly', (s) => s.getAll()); },
  };

  let flushing = null;
  // Sends what waits in the queue, oldest first; gives the answers of the sent ones.
  function flush() {
    if (flushing) return flushing;
    flushing = (async () => {
      const done = [];
      let items = [];
      try { items = await queue.all(); } catch (e) { return done; }
      items.sort((a, b) => a.vytvoreno - b.vytvoreno);
      for (const item of items) {
        try {
          done.push({ item, answer: await send(item) });
        } catch (e) {
          if (e instanceof NetworkError) break;
          item.chyba = e.message;
          await queue.put(item);
        }
      }
      return done;
    })().finally(() => { flushing = null; showQueue(); });
    return flushing;
  }
  // One queued inspection: the record, then its photographs one by one (each
  // taken off the queued item once stored), then the item leaves the queue.
  async function send(item) {
    const url = item.registr === 'zz' ? `${API}/zz/revize` : `${API}/vp/revize`;
    if (!item.odpoved) {
      item.odpoved = await api('POST', url, item.telo);
      delete item.chyba;
      await queue.put(item);
    }
    const answer = item.odpoved;
    while (item.fotky && item.fotky.length) {
      const f = item.fotky[0];
      const defect = f.zavada >= 0 ? (answer.zavady || [])[f.zavada] || 0 : 0;
      await api('POST', `${API}/revize/${answer.id}/foto?zavada=${defect}&nazev=${encodeURIComponent(f.nazev || '')}`, f.blob);
      item.fotky.shift();
      await queue.put(item);
    }
    await queue.remove(item.klic);
    return answer;
  }
  async function showQueue() {
    let items = [];
    try { items = await queue.all(); } catch (e) { /* no storage */ }
    const info = $('#fronta-info');
    const waiting = items.filter((i) => !i.chyba);
    const refused = items.filter((i) => i.chyba);
    info.replaceChildren();
    if (waiting.length) info.append(el('span', { text: `Čeká na odeslání: ${waiting.length} (odešle se po obnovení připojení).` }));
    for (const i of refused) {
      info.append(el('span', { class: 'chyba', text: ` ${i.popis}: ${i.chyba} ` }),
        el('button', { type: 'button', class: 'odkaz', text: 'Zahodit', onclick: async () => { await queue.remove(i.klic); showQueue(); } }));
    }
    info.hidden = !items.length;
    info.dataset.fronta = String(items.length);
    networkState();
  }
  function networkState() {
    const s = $('#stav-site');
    const n = Number($('#fronta-info').dataset.fronta || 0);
    if (!navigator.onLine) { s.textContent = 'Bez připojení' + (n ? ` · čeká ${n}` : ''); s.className = 'site offline'; }
    else { s.textContent = n ? `Čeká ${n}` : ''; s.className = 'site'; }
  }
  window.addEventListener('online', () => { networkState(); flush().then(reportSent); });
  window.addEventListener('offline', networkState);
  setInterval(() => { if (navigator.onLine) flush().then(reportSent); }, 20000);
  function reportSent(done) {
    if (done.length) message(`Odesláno záznamů: ${done.length}` + done.map((d) => d.answer.protokol ? ` · protokol ${d.answer.protokol}` : '').join(''));
  }

  // ---- finding an item -----------------------------------------------------
  async function search(code) {
    const list = $('#vysledky');
    list.replaceChildren();
    let data;
    try {
      data = await api('GET', `${API}/hledat?kod=${encodeURIComponent(code)}`);
    } catch (e) { message(e.message, true); return; }
    const found = data.polozky || [];
    if (!found.length) { list.append(el('li', { class: 'pozn', text: `Položka s kódem „${code}“ nebyla nalezena.` })); return; }
    if (found.length === 1) { location.hash = `#/${found[0].registr}/${found[0].poradi}`; return; }
    for (const p of found)
      list.append(el('li', {}, el('a', { href: `#/${p.registr}/${p.poradi}` },
        `${p.evid} – ${p.nazev || ''}`, el('small', { text: `${p.registr === 'zz' ? 'Zdvihací zařízení' : 'Vázací prostředek'} · ${p.firma || ''}` }))));
  }
  $('#hledat-form').addEventListener('submit', (ev) => { ev.preventDefault(); search($('#kod').value.trim()); });

  // The label's QR code holds "EVID | Firma"; the server reads both parts.
  let stream = null;
  if ('BarcodeDetector' in window) $('#skenovat').hidden = false; else $('#sken-pozn').hidden = false;
  $('#skenovat').addEventListener('click', async () => {
    try {
      // the labels carry a QR code; older labels a one-dimensional code
      const supported = await window.BarcodeDetector.getSupportedFormats();
      const formats = ['qr_code', 'code_128', 'code_39'].filter((f) => supported.includes(f));
      if (!formats.length) throw new Error('no formats');
      const detector = new window.BarcodeDetector({ formats });
      stream = await navigator.mediaDevices.getUserMedia({ video: { facingMode: 'environment' } });
      const video = $('#video');
      video.srcObject = stream;
      $('#kamera').hidden = false;
      await video.play();
      const tick = async () => {
        if (!stream) return;
        try {
          const codes = await detector.detect(video);
          if (codes.length) { const text = codes[0].rawValue; stopCamera(); $('#kod').value = text; search(text); return; }
        } catch (e) { /* next frame */ }
        requestAnimationFrame(tick);
      };
      tick();
    } catch (e) {
      stopCamera();
      message('Kameru nelze použít; opište evidenční číslo ze štítku.', true);
    }
  });
  function stopCamera() {
    if (stream) stream.getTracks().forEach((t) => t.stop());
    stream = null;
    $('#kamera').hidden = true;
  }
  $('#zastavit').addEventListener('click', stopCamera);

  // ---- the card ------------------------------------------------------------
  function checksTable(checks) {
    return el('table', {},
      el('thead', {}, el('tr', {}, el('th', { text: 'Kontrola' }), el('th', { text: 'Poslední' }), el('th', { text: 'Příští' }))),
      el('tbody', {}, checks.map((c) => el('tr', {},
        el('td', { text: c.nazev }), el('td', { text: c.posledni || '–' }),
        el('td', { class: c.stav || null, text: (c.pristi || '–') + (c.stav === 'po' ? ' (po termínu)' : c.stav === 'brzy' ? ' (do 30 dnů)' : '') })))));
  }
  async function showCard(reg, poradi) {
    const k = $('#karta');
    let c;
    try { c = await api('GET', `${API}/${reg}/${poradi}`); } catch (e) { message(e.message, true); show('hledani'); return; }
    const rows = reg === 'zz'
      ? [['Evidenční číslo', c.evid_c], ['Druh', c.druh_nazev], ['Typ', c.typ_zar], ['Výrobní číslo', c.vyr_c], ['Majitel', c.provozovatel], ['Umístění', c.umisteni1], ['Nosnost', c.zakl_nosnost], ['Firma', c.firma]]
      : [['Evidenční číslo', c.evid_c], ['Druh', c.druh_nazev], ['Popis', c.popis], ['Označení', c.oznaceni], ['Výrobní číslo', c.vyr_c], ['Nosnost', c.nosnost != null ? `${c.nosnost} kg` : ''], ['Středisko', c.stredisko], ['Firma', c.firma]];
    const buttons = reg === 'zz'
      ? c.kontroly.filter((x) => x.zapis).map((x) => el('button', { type: 'button', 'data-druh': x.druh, onclick: () => { location.hash = `#/zz/${poradi}/revize/${x.druh}`; } }, `Zapsat: ${x.nazev}`))
      : [el('button', { type: 'button', onclick: () => { location.hash = `#/vp/${poradi}/revize`; } }, 'Zapsat revizi')];
    const history = reg === 'zz'
      ? el('table', {}, el('thead', {}, el('tr', {}, ['Datum', 'Druh', 'Protokol', 'Závěr', ''].map((t) => el('th', { text: t })))),
        el('tbody', {}, c.historie.map((h) => el('tr', {}, el('td', { text: h.datum }), el('td', { text: h.nazev }), el('td', { text: h.protokol }),
          el('td', { text: h.zpusobile === true ? 'způsobilé' : h.zpusobile === false ? 'není způsobilé' : '' }),
          el('td', {}, el('a', { href: `${API}/revize/${h.id}/protokol.pdf`, target: '_blank', text: 'PDF' }))))))
      : el('table', {}, el('thead', {}, el('tr', {}, ['Datum', 'Typ', 'Výsledek', 'Provedl'].map((t) => el('th', { text: t })))),
        el('tbody', {}, c.historie.map((h) => el('tr', {}, el('td', { text: h.datum }), el('td', { text: h.druh === '3' ? 'Tříletá' : 'Jednoletá' }),
          el('td', { text: h.vysledek }), el('td', { text: h.provedl })))));
    k.replaceChildren(
      el('h1', { text: `${reg === 'zz' ? 'Zdvihací zařízení' : 'Vázací prostředek'} ${c.evid_c || ''}` }),
      el('dl', { class: 'udaje' }, rows.filter((r) => r[1]).map((r) => [el('dt', { text: r[0] }), el('dd', { text: r[1] })])),
      el('h2', { text: 'Termíny kontrol' }), checksTable(c.kontroly),
      el('div', { class: 'tlacitka' }, buttons),
      el('h2', { text: 'Historie' }), c.historie.length ? history : el('p', { class: 'pozn', text: 'Zatím žádný záznam.' }),
      el('div', { class: 'tlacitka' }, el('button', { type: 'button', class: 'druhotne', onclick: () => { location.hash = '#/'; } }, 'Hledat jinou položku')));
    show('karta');
  }

  // ---- photographs chosen for the form -------------------------------------
  const MAX_PHOTO = 10 * 1024 * 1024;
  // A photograph above the server's limit, drawn again at most 3000 pixels
  // wide or high as a JPEG (null when the browser cannot read it).
  async function smaller(file) {
    try {
      const bitmap = await createImageBitmap(file, { imageOrientation: 'from-image' });
      const scale = Math.min(1, 3000 / Math.max(bitmap.width, bitmap.height));
      const c = document.createElement('canvas');
      c.width = Math.round(bitmap.width * scale);
      c.height = Math.round(bitmap.height * scale);
      c.getContext('2d').drawImage(bitmap, 0, 0, c.width, c.height);
      return await new Promise((resolve) => c.toBlob(resolve, 'image/jpeg', 0.85));
    } catch (e) {
      return null;
    }
  }
  function photoPicker(label, list) {
    const thumbs = el('div', { class: 'fotky' });
    const input = el('input', { type: 'file', accept: 'image/*', capture: 'environment', multiple: true, class: 'foto-vstup' });
    const count = el('span', { class: 'pozn' });
    input.addEventListener('change', async () => {
      const files = Array.from(input.files);
      input.value = '';
      for (const file of files) {
        const f = file.size > MAX_PHOTO ? await smaller(file) : file;
        if (!f || f.size > MAX_PHOTO) { message(`Fotografie ${file.name} je větší než 10 MB a nebude přiložena.`, true); continue; }
        list.push({ blob: f, nazev: file.name });
        thumbs.append(el('img', { src: URL.createObjectURL(f), alt: file.name }));
      }
      count.textContent = list.length ? ` Přiloženo: ${list.length}` : '';
    });
    return el('div', { class: 'foto' }, el('label', { class: 'foto-tlacitko' }, label, input), count, thumbs);
  }

  // ---- equipment inspection ------------------------------------------------
  async function equipmentForm(poradi, kind) {
    const f = $('#formular');
    let form, card;
    try {
      [form, card] = await Promise.all([api('GET', `${API}/zz/${poradi}/formular?druh=${encodeURIComponent(kind)}`), api('GET', `${API}/zz/${poradi}`)]);
    } catch (e) { message(e.message, true); return; }
    const photos = [];
    const defects = [];
    const defectBox = el('div', {});
    const technicians = el('datalist', { id: 'technici' }, form.technici.map((t) => el('option', { value: t })));
    form.polozky.sort((a, b) => a.oznaceni.localeCompare(b.oznaceni, 'cs', { numeric: true }));
    const rows = form.polozky.map((p) => {
      const inputs = [];
      if (p.hodnota) inputs.push(el('div', { class: 'hodnota' }, el('span', { text: p.doplneni }), el('input', { type: 'text', name: `c_${p.polozka}`, 'aria-label': p.doplneni || 'Hodnota' })));
      if (p.anone) inputs.push(el('div', { class: 'volba', role: 'radiogroup', 'aria-label': p.popis },
        el('label', {}, el('input', { type: 'radio', name: `v_${p.polozka}`, value: 'ano' }), 'ano'),
        el('label', {}, el('input', { type: 'radio', name: `v_${p.polozka}`, value: 'ne' }), 'ne')));
      if (p.text) inputs.push(el('textarea', { name: `t_${p.polozka}`, 'aria-label': p.popis, rows: 2 }));
      return el('div', { class: 'polozka', 'data-polozka': p.polozka },
        el('p', { class: 'popis' }, el('span', { class: 'oznaceni', text: p.oznaceni }), p.popis), el('div', { class: 'vstupy' }, inputs));
    });
    function addDefect() {
      const d = { photos: [] };
      const catalogue = el('select', { name: 'katalog', 'aria-label': 'Závada z číselníku' }, el('option', { value: '' }, '– vybrat z číselníku –'),
        [...new Set(form.katalog.map((c) => c.skupina))].map((g) => el('optgroup', { label: g || 'Ostatní' },
          form.katalog.filter((c) => c.skupina === g).map((c) => el('option', { value: c.pc }, c.zavada)))));
      const text = el('textarea', { name: 'zavada', rows: 2, 'aria-label': 'Závada', maxlength: 255 });
      catalogue.addEventListener('change', () => { const c = form.katalog.find((x) => String(x.pc) === catalogue.value); if (c) text.value = c.zavada; });
      const remove = el('input', { type: 'text', name: 'odstranit', list: 'odstranit-volby', maxlength: 30, 'aria-label': 'Odstranit do' });
      const nutne = el('input', { type: 'checkbox', name: 'nutne' });
      const overit = el('input', { type: 'checkbox', name: 'overit' });
      const box = el('div', { class: 'zavada' },
        el('label', { text: `Závada ${defects.length + 1}` }), catalogue, text,
        el('label', {}, 'Odstranit do', remove),
        el('label', { class: 'zaskrt' }, nutne, 'Používání je povoleno až po odstranění této závady'),
        el('label', { class: 'zaskrt' }, overit, 'Odstranění musí ověřit revizní technik'),
        photoPicker('Vyfotit závadu', d.photos),
        el('button', { type: 'button', class: 'druhotne', onclick: () => { const i = defects.indexOf(d); defects.splice(i, 1); box.remove(); } }, 'Odebrat závadu'));
      Object.assign(d, { box, catalogue, text, remove, nutne, overit });
      defects.push(d);
      defectBox.append(box);
    }
    f.replaceChildren(el('form', { id: 'revize-form', novalidate: true },
      el('h1', { text: `${form.nadpis}` }),
      el('p', { class: 'pozn', text: `${card.druh_nazev || ''} ${card.evid_c} · ${card.typ_zar || ''} · ${card.firma || ''}` }),
      el('div', { class: 'sloupce' },
        el('label', {}, 'Datum', el('input', { type: 'text', name: 'datum', value: today(), inputmode: 'decimal', placeholder: 'd.m.rrrr', maxlength: 10, required: true })),
        el('label', {}, 'Revizi provedl', el('input', { type: 'text', name: 'provedl', list: 'technici', maxlength: 40 }), technicians)),
      el('h2', { text: 'Průběh' }), rows,
      el('h2', { text: 'Zjištěné závady' }), defectBox,
      el('datalist', { id: 'odstranit-volby' }, form.odstranit.map((o) => el('option', { value: o }))),
      el('button', { type: 'button', class: 'druhotne', id: 'pridat-zavadu', onclick: addDefect }, 'Přidat závadu'),
      el('h2', { text: 'Závěr' }),
      el('div', { class: 'volba', role: 'radiogroup', 'aria-label': 'Zařízení je způsobilé provozu' },
        el('label', {}, el('input', { type: 'radio', name: 'zpusobile', value: 'je', checked: true }), 'je způsobilé provozu'),
        el('label', {}, el('input', { type: 'radio', name: 'zpusobile', value: 'neni' }), 'není způsobilé provozu')),
      el('p', { class: 'pozn', text: 'Závady, které brání používání nebo jejichž odstranění ověřuje technik, určí závěr samy (body závad doplní server).' }),
      el('label', { class: 'zaskrt' }, el('input', { type: 'checkbox', name: 'bezpprace' }), 'Majitel (uživatel) má zpracovaný systém bezpečné práce'),
      el('label', {}, 'Poznámka', el('textarea', { name: 'poznamka', rows: 3 })),
      photoPicker('Vyfotit k revizi', photos),
      el('div', { class: 'tlacitka' },
        el('button', { type: 'submit', id: 'ulozit' }, 'Uložit záznam'),
        el('button', { type: 'button', class: 'druhotne', onclick: () => { location.hash = `#/zz/${poradi}`; } }, 'Zpět na kartu'))));
    $('#revize-form').addEventListener('submit', async (ev) => {
      ev.preventDefault();
      const fd = new FormData(ev.target);
      const open = form.polozky.find((p) => p.anone && !fd.get(`v_${p.polozka}`));
      if (open) {
        const row = ev.target.querySelector(`[data-polozka="${open.polozka}"]`);
        if (row) row.scrollIntoView({ block: 'center' });
        message(`Vyberte ano nebo ne u položky ${open.oznaceni} ${open.popis}`, true);
        return;
      }
      const answers = form.polozky.map((p) => {
        const a = { polozka: p.polozka };
        const v = fd.get(`v_${p.polozka}`);
        if (v) a.vyhovuje = v === 'ano';
        if (p.hodnota && fd.get(`c_${p.polozka}`)) a.cislo = fd.get(`c_${p.polozka}`);
        if (p.text && fd.get(`t_${p.polozka}`)) a.text = fd.get(`t_${p.polozka}`);
        return a;
      }).filter((a) => Object.keys(a).length > 1);
      const body = {
        klic: newKey(), poradi: Number(poradi), druh: kind, datum: fd.get('datum'), provedl: fd.get('provedl') || '',
        poznamka: fd.get('poznamka') || '', zpusobile: fd.get('zpusobile') !== 'neni', bezpprace: fd.get('bezpprace') ? true : null,
        polozky: answers,
        zavady: defects.map((d) => ({ zavada: d.text.value.trim(), katalog: d.catalogue.value ? Number(d.catalogue.value) : 0,
          odstranit: d.remove.value.trim(), nutne: d.nutne.checked, overit: d.overit.checked })),
      };
      if (body.zavady.some((z) => !z.zavada)) { message('Každá závada potřebuje text (nebo výběr z číselníku).', true); return; }
      const fotky = photos.map((p) => ({ ...p, zavada: -1 }))
        .concat(defects.flatMap((d, i) => d.photos.map((p) => ({ ...p, zavada: i }))));
      await record({ klic: body.klic, registr: 'zz', telo: body, fotky, vytvoreno: Date.now(),
        popis: `${form.nazev} ${card.evid_c}`, zpet: `#/zz/${poradi}` });
    });
    show('formular');
  }

  // ---- accessory inspection ------------------------------------------------
  async function accessoryForm(poradi) {
    const f = $('#formular');
    let card;
    try { card = await api('GET', `${API}/vp/${poradi}`); } catch (e) { message(e.message, true); return; }
    const thorough = card.kontroly.some((k) => k.druh === '3');
    f.replaceChildren(el('form', { id: 'revize-form', novalidate: true },
      el('h1', { text: `Revize: ${card.druh_nazev} ${card.evid_c}` }),
      el('p', { class: 'pozn', text: `${card.popis || ''} · ${card.firma || ''}` }),
      el('label', {}, 'Datum', el('input', { type: 'text', name: 'datum', value: today(), inputmode: 'decimal', placeholder: 'd.m.rrrr', maxlength: 10, required: true })),
      el('label', { text: 'Typ revize' }),
      el('div', { class: 'volba', role: 'radiogroup', 'aria-label': 'Typ revize' },
        el('label', {}, el('input', { type: 'radio', name: 'typ', value: '1', checked: true }), 'Jednoletá'),
        thorough && el('label', {}, el('input', { type: 'radio', name: 'typ', value: '3' }), 'Tříletá')),
      el('label', { text: 'Výsledek' }),
      el('div', { class: 'volba', role: 'radiogroup', 'aria-label': 'Výsledek' },
        card.vysledky.map((v, i) => el('label', {}, el('input', { type: 'radio', name: 'vysledek', value: v, checked: i === 0 }), v))),
      el('label', {}, 'Poznámka / zjištěné závady', el('textarea', { name: 'poznamka', rows: 3 })),
      el('div', { class: 'sloupce' },
        el('label', {}, 'Provedl - firma', el('input', { type: 'text', name: 'firma', maxlength: 30 })),
        el('label', {}, 'Provedl - osoba', el('input', { type: 'text', name: 'provedl', maxlength: 30 }))),
      el('div', { class: 'tlacitka' },
        el('button', { type: 'submit', id: 'ulozit' }, 'Uložit záznam'),
        el('button', { type: 'button', class: 'druhotne', onclick: () => { location.hash = `#/vp/${poradi}`; } }, 'Zpět na kartu'))));
    $('#revize-form').addEventListener('submit', async (ev) => {
      ev.preventDefault();
      const fd = new FormData(ev.target);
      const body = { klic: newKey(), poradi: Number(poradi), druh: card.druh, typ: fd.get('typ'), datum: fd.get('datum'),
        vysledek: fd.get('vysledek'), poznamka: fd.get('poznamka') || '', firma: fd.get('firma') || '', provedl: fd.get('provedl') || '' };
      await record({ klic: body.klic, registr: 'vp', telo: body, fotky: [], vytvoreno: Date.now(),
        popis: `Revize ${card.evid_c}`, zpet: `#/vp/${poradi}` });
    });
    show('formular');
  }

  // Keeps the inspection in the queue, then sends it (with whatever waits before it).
  async function record(item) {
    const button = $('#ulozit');
    button.disabled = true;
    try {
      await queue.put(item);
    } catch (e) {
      message('Záznam nelze uložit v zařízení (úložiště prohlížeče není dostupné).', true);
      button.disabled = false;
      return;
    }
    let answer = null;
    try {
      answer = await send(item);
    } catch (e) {
      if (e instanceof NetworkError) {
        showQueue();
        showDone(item, null, 'Bez připojení: záznam je uložen v tomto zařízení a odešle se, jakmile bude připojení obnoveno.');
        return;
      }
      if (!item.odpoved) await queue.remove(item.klic);
      else { item.chyba = e.message; await queue.put(item); }
      message(e.message, true);
      button.disabled = false;
      showQueue();
      return;
    }
    showQueue();
    flush();
    showDone(item, answer, null);
  }
  function showDone(item, answer, note) {
    const h = $('#hotovo');
    const parts = [el('h1', { text: answer ? 'Záznam uložen' : 'Záznam čeká na odeslání' })];
    if (note) parts.push(el('p', { class: 'vysledek', text: note }));
    if (answer && item.registr === 'zz') {
      parts.push(el('dl', { class: 'udaje' },
        el('dt', { text: 'Číslo protokolu' }), el('dd', { id: 'cislo-protokolu', text: answer.protokol }),
        el('dt', { text: 'Závěr' }), el('dd', { id: 'zaver', text: answer.zpusobile === false ? 'Zařízení není způsobilé provozu.' : 'Zařízení je způsobilé provozu.' }),
        answer.body1 ? [el('dt', { text: 'Používání povoleno po odstranění závad' }), el('dd', { text: answer.body1 })] : null,
        answer.body2 ? [el('dt', { text: 'Odstranění ověří technik' }), el('dd', { text: answer.body2 })] : null,
        el('dt', { text: 'Platnost do' }), el('dd', { text: answer.platnost || '' })));
      parts.push(el('div', { class: 'tlacitka' }, el('a', { id: 'protokol-pdf', class: 'tlacitko', href: `${API}/revize/${answer.id}/protokol.pdf`, download: `protokol-${answer.id}.pdf`, text: 'Stáhnout protokol (PDF)' })));
    } else if (answer) {
      parts.push(el('p', { class: 'vysledek', text: `Revize ze dne ${answer.datum} zapsána. Příští revize: ${answer.pristi1 || '–'}.` }));
    }
    parts.push(el('div', { class: 'tlacitka' },
      el('button', { type: 'button', class: 'druhotne', onclick: () => { location.hash = item.zpet; } }, 'Zpět na kartu'),
      el('button', { type: 'button', class: 'druhotne', onclick: () => { location.hash = '#/'; } }, 'Hledat jinou položku')));
    h.replaceChildren(...parts);
    show('hotovo');
  }

  // ---- navigation ----------------------------------------------------------
  function route() {
    stopCamera();
    const h = location.hash.replace(/^#\/?/, '').split('/');
    if ((h[0] === 'zz' || h[0] === 'vp') && /^\d+$/.test(h[1] || '')) {
      if (h[2] === 'revize') return h[0] === 'zz' ? equipmentForm(h[1], h[3] || '1') : accessoryForm(h[1]);
      return showCard(h[0], h[1]);
    }
    show('hledani');
    $('#kod').focus();
  }
  window.addEventListener('hashchange', route);
  (async () => {
    try { await TZ.relace('technik'); } catch (e) { if (!e.offline) return; }
    route();
    showQueue();
    if (navigator.onLine) flush().then(reportSent);
  })();
})();
