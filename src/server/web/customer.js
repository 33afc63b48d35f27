// The customer's page: the due list, the items of each register, one item
// with its inspections and papers, the calendar link.
"use strict";
(() => {
  const $ = (id) => document.getElementById(id);
  const { prvek, datum } = TZ;

  function stav(o) {
    if (!o.stav) return prvek("span", o.vyrazeno ? "vyřazeno" : (o.datum || o.nejblizsi) ? "v termínu" : "");
    return prvek("span", o.stav, "stav " + o.trida);
  }

  function bunka(radek, popis, obsah) {
    const td = prvek("td");
    td.dataset.popis = popis;
    if (obsah instanceof Node) td.append(obsah); else td.textContent = obsah ?? "";
    radek.append(td);
    return td;
  }

  function hlavicka(sloupce) {
    const tr = $("hlavicka");
    tr.replaceChildren(...sloupce.map((s) => prvek("th", s)));
  }

  function chyba(e) { $("chyba").textContent = e ? e.message : ""; }

  function odkazNaPolozku(o, text) {
    const a = prvek("a", text || o.evid || "(bez čísla)");
    a.href = "#" + o.registr + "/" + o.klic;
    return a;
  }

  function souhrn(polozky) {
    const po = polozky.filter((p) => p.trida === "po").length;
    const brzy = polozky.filter((p) => p.trida === "brzy").length;
    $("souhrn").replaceChildren(prvek("div", "Po termínu: " + po), prvek("div", "Do 30 dnů: " + brzy),
      prvek("div", "Celkem: " + polozky.length));
  }

  async function ukazTerminy() {
    $("nadpis").textContent = "Termíny po termínu a do 30 dnů";
    hlavicka(["Termín", "Stav", "Kontrola", "Evidence", "Položka", "Umístění"]);
    const data = await TZ.zavolej("GET", "/api/zakaznik/terminy");
    souhrn(data.terminy);
    $("radky").replaceChildren(...data.terminy.map((t) => {
      const tr = prvek("tr");
      bunka(tr, "Termín", datum(t.datum));
      bunka(tr, "Stav", stav(t));
      bunka(tr, "Kontrola", t.kontrola);
      bunka(tr, "Evidence", t.registrNazev);
      const odkaz = odkazNaPolozku(t, [t.druh, t.evid].filter(Boolean).join(" "));
      bunka(tr, "Položka", odkaz);
      bunka(tr, "Umístění", t.umisteni || t.popis);
      return tr;
    }));
    $("prazdne").classList.toggle("skryte", data.terminy.length > 0);
  }

  async function ukazRegistr(registr) {
    const data = await TZ.zavolej("GET", "/api/zakaznik/polozky?registr=" + encodeURIComponent(registr));
    $("nadpis").textContent = data.nazev;
    hlavicka(["Ev. číslo", "Druh", "Popis", "Umístění", "Nejbližší termín", "Stav"]);
    souhrn(data.polozky);
    $("radky").replaceChildren(...data.polozky.map((p) => {
      const tr = prvek("tr");
      bunka(tr, "Ev. číslo", odkazNaPolozku(p));
      bunka(tr, "Druh", p.druh);
      bunka(tr, "Popis", p.popis);
      bunka(tr, "Umístění", p.umisteni);
      bunka(tr, "Nejbližší termín", datum(p.nejblizsi));
      bunka(tr, "Stav", stav(p));
      return tr;
    }));
    $("prazdne").classList.toggle("skryte", data.polozky.length > 0);
  }

  function stahnout(adresa, text) {
    const a = prvek("a", text, "tlacitko vedlejsi");
    a.href = adresa;
    a.setAttribute("download", "");
    return a;
  }

  async function ukazPolozku(registr, klic) {
    const p = await TZ.zavolej("GET", "/api/zakaznik/polozka/" + encodeURIComponent(registr) + "/" + encodeURIComponent(klic));
    $("detail-nadpis").textContent = p.registrNazev + ": " + [p.druh, p.evid].filter(Boolean).join(" ");
    $("detail-popis").textContent = [p.popis, p.umisteni].filter(Boolean).join(" – ");
    $("detail-karta").replaceChildren(...(p.karta ? [stahnout("/api/zakaznik/karta/" + p.klic + ".pdf", "Evidenční karta (PDF)")] : []));
    $("detail-terminy").replaceChildren(...p.terminy.map((t) => {
      const tr = prvek("tr");
      bunka(tr, "Kontrola", t.kontrola);
      bunka(tr, "Příští termín", datum(t.datum));
      bunka(tr, "Stav", stav(t));
      return tr;
    }));
    $("detail-revize").replaceChildren(...p.revize.map((r) => {
      const tr = prvek("tr");
      bunka(tr, "Datum", datum(r.datum));
      bunka(tr, "Druh", r.druh);
      bunka(tr, "Výsledek", r.vysledek);
      bunka(tr, "Provedl", r.provedl);
      let papir = "";
      if (r.protokol) papir = stahnout("/api/zakaznik/protokol/" + r.id + ".pdf", "Protokol " + (r.cislo || ""));
      else if (p.registr === "vp" && p.druh === "Řetězy") papir = stahnout("/api/zakaznik/protokoly-vp/" + r.datum + ".pdf", "Protokoly dne");
      bunka(tr, "Protokol", papir);
      return tr;
    }));
    $("seznam").classList.add("skryte");
    $("detail").classList.remove("skryte");
  }

  let aktualni = "terminy";
  async function zobraz() {
    chyba(null);
    const cil = location.hash.slice(1);
    try {
      if (cil.includes("/")) {
        const [registr, klic] = cil.split("/");
        await ukazPolozku(registr, klic);
        return;
      }
      $("detail").classList.add("skryte");
      $("seznam").classList.remove("skryte");
      if (cil) aktualni = cil;
      for (const b of $("zalozky").querySelectorAll("button"))
        b.setAttribute("aria-selected", String(b.dataset.registr === aktualni));
      if (aktualni === "terminy") await ukazTerminy(); else await ukazRegistr(aktualni);
    } catch (e) { chyba(e); }
  }

  async function kalendar(obnovit) {
    const r = obnovit ? await TZ.zavolej("POST", "/api/zakaznik/kalendar/obnovit")
                      : await TZ.zavolej("GET", "/api/zakaznik/kalendar");
    $("kalendar-odkaz").textContent = r.cesta ? location.origin + r.cesta : "Odkaz zatím nebyl vydán.";
    $("kalendar-zprava").textContent = obnovit ? "Vydán nový odkaz; předchozí již neplatí." : "";
  }

  document.addEventListener("DOMContentLoaded", async () => {
    try { await TZ.relace("zakaznik"); } catch (e) { return; }
    for (const b of $("zalozky").querySelectorAll("button"))
      b.addEventListener("click", () => { location.hash = b.dataset.registr; });
    $("zpet").addEventListener("click", () => { location.hash = aktualni; });
    $("kalendar-obnovit").addEventListener("click", async () => {
      if (!confirm("Vydat nový odkaz kalendáře? Dosavadní odkaz přestane platit.")) return;
      try { await kalendar(true); } catch (e) { chyba(e); }
    });
    window.addEventListener("hashchange", zobraz);
    await zobraz();
    try { await kalendar(false); } catch (e) { chyba(e); }
  });
})();
