// The technician in the field, on a phone: logs in, finds a crane by the code
// of its label, records a revision with one failed checklist item, a defect
// from the catalogue and its photograph, downloads the protocol (read back
// with pdftotext), and the data directory holds the same inspection. Then the
// same without a connection: the inspection waits in the browser, is sent when
// the connection returns, and is stored once (also when sent again).
// Screenshots of the pages on a phone (390x844) and a tablet (1024x768).
import { startService, openBrowser, runTest, check, screenshot } from "./harness.mjs";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";

// A photograph as the camera gives it: a JPEG drawn in the page.
async function photo(page) {
  const dataUrl = await page.evaluate(() => {
    const c = document.createElement("canvas");
    c.width = 640; c.height = 480;
    const g = c.getContext("2d");
    g.fillStyle = "#8a8f96"; g.fillRect(0, 0, 640, 480);
    g.strokeStyle = "#3a2a1a"; g.lineWidth = 6;
    g.beginPath(); g.moveTo(120, 80); g.lineTo(300, 260); g.lineTo(260, 420); g.stroke();
    return c.toDataURL("image/jpeg", 0.8);
  });
  return Buffer.from(dataUrl.split(",")[1], "base64");
}

// Answers every yes/no item "ano" except the ones given "ne".
async function answerChecklist(page, failed = []) {
  const names = await page.$$eval("input[type=radio][value=ano]", (l) => l.map((i) => i.name).filter((n) => n.startsWith("v_")));
  for (const n of names) await page.check(`input[name="${n}"][value="${failed.includes(n) ? "ne" : "ano"}"]`);
}

async function openItem(page, code, evid) {
  await page.fill("#kod", code);
  await page.click("#hledat-form button[type=submit]");
  await page.waitForSelector("#karta:not([hidden]) h1");
  const title = await page.textContent("#karta h1");
  check(title.includes(evid), `karta položky ${evid}: „${title}“`);
}

const count = (svc, sql) => Number(svc.sql(sql).trim().split("\n").pop());

await runTest(async () => {
  const svc = await startService({ accounts: [{ login: "technik1", role: "technik" }] });
  const made = [];
  const phone = await openBrowser(svc, { width: 390, height: 844 });
  try {
    const { page, context } = phone;
    await svc.login(page, "technik1");
    check(new URL(page.url()).pathname === "/technik", "technik přistál na své stránce: " + page.url());
    await page.waitForSelector("#hledani:not([hidden])");
    made.push(await screenshot(page, "technik-telefon-hledani"));

    // the label's QR code as a scanner types it
    await openItem(page, "MJ-01 | Strojírny Šumperk a.s.", "MJ-01");
    const overdue = await page.$$eval("#karta td.po", (l) => l.map((e) => e.textContent));
    check(overdue.some((t) => t.includes("po termínu")), "prošlý termín inspekce je vyznačen: " + overdue.join(", "));
    made.push(await screenshot(page, "technik-telefon-karta"));

    await page.click('#karta button[data-druh="1"]');
    await page.waitForSelector("#revize-form");
    await answerChecklist(page, ["v_3"]);
    await page.fill('input[name="c_5"]', "16");
    await page.fill('textarea[name="t_13"]', "Kontrola provedena za provozu.");
    await page.fill('input[name="provedl"]', "Ing. Petr Dvořák");
    await page.click("#pridat-zavadu");
    await page.selectOption(".zavada select[name=katalog]", "1");
    check((await page.inputValue(".zavada textarea[name=zavada]")) === "Trhlina ve svaru nosné konstrukce", "text závady z číselníku");
    await page.fill(".zavada input[name=odstranit]", "Neprodleně");
    await page.check(".zavada input[name=nutne]");
    await page.setInputFiles(".zavada input.foto-vstup", { name: "trhlina.jpg", mimeType: "image/jpeg", buffer: await photo(page) });
    await page.waitForSelector(".zavada .fotky img");
    made.push(await screenshot(page, "technik-telefon-zaznam"));

    await page.click("#ulozit");
    await page.waitForSelector("#cislo-protokolu");
    const number = (await page.textContent("#cislo-protokolu")).trim();
    check(number === "R-1/ZZ", "číslo protokolu " + number);
    check((await page.textContent("#zaver")).includes("není způsobilé"), "závěr podle závady");
    // the photograph is uploaded after the record; the queue empties
    await page.waitForFunction(() => document.getElementById("fronta-info").dataset.fronta === "0");
    made.push(await screenshot(page, "technik-telefon-ulozeno"));

    // the protocol as PDF
    const [download] = await Promise.all([page.waitForEvent("download"), page.click("#protokol-pdf")]);
    const pdf = path.join(svc.work, "protokol.pdf");
    await download.saveAs(pdf);
    const text = spawnSync("pdftotext", [pdf, "-"], { encoding: "utf8" }).stdout;
    for (const s of ["R-1/ZZ", "Zápis o revizi zdvihacího zařízení", "MJ-01", "Trhlina ve svaru nosné konstrukce", "Neprodleně"])
      check(text.includes(s), `protokol obsahuje „${s}“:\n${text}`);

    // the data directory holds the same inspection (as the window and the command line read it)
    const row = svc.sql("select iD, Poradi, CisZapisu || CisZapisuNum || CisZapisu2, Zpusobile, Body1, Provedl from zz_revize");
    check(row.includes("1\t1\tR-1/ZZ\t") && row.includes("Ing. Petr Dvořák"), "zz_revize: " + row);
    check(svc.sql("select Zpusobile, Body1 from zz_revize where iD = 1").trim().split("\n").pop().split("\t")[1] === "1", "Body1 = 1");
    check(count(svc, "select count(*) from zz_polozkyrev p join zz_revize r on r.Polozky = p.Revize where r.iD = 1 and p.Polozka = 3 and not p.Vysledek") === 1,
      "položka 3 nevyhovuje");
    check(count(svc, "select count(*) from zz_polozkyrev p join zz_revize r on r.Polozky = p.Revize where r.iD = 1 and p.Vysledek") === 10,
      "ostatní položky ano/ne vyhovují");
    check(count(svc, "select count(*) from zz_zavady z join zz_revize r on r.Zavady = z.ID where r.iD = 1 and z.Nutne and z.Zavada = 'Trhlina ve svaru nosné konstrukce'") === 1,
      "závada uložena");
    check(count(svc, "select count(*) from prilohy where r = 1 and PC_zavady = 1 and jmeno = 'trhlina.jpg'") === 1, "fotografie u závady 1");
    const attached = svc.cli(["attach", svc.dir, "list", "--inspection", "1"]);
    check(attached.includes("trhlina.jpg"), "přílohy revize (jako v okně): " + attached);

    // without a connection
    await page.goto(svc.baseUrl + "/technik#/");
    await openItem(page, "ZD-05", "ZD-05");
    await page.click('#karta button[data-druh="1"]');
    await page.waitForSelector("#revize-form");
    await answerChecklist(page);
    await page.fill('input[name="provedl"]', "Tomáš Kříž");
    await context.setOffline(true);
    await page.click("#ulozit");
    await page.waitForSelector("#hotovo:not([hidden])");
    check((await page.textContent("#hotovo h1")).includes("čeká na odeslání"), "záznam čeká v zařízení");
    check((await page.textContent("#stav-site")).includes("Bez připojení"), "stav sítě ukázán");
    made.push(await screenshot(page, "technik-telefon-bez-pripojeni"));
    check(count(svc, "select count(*) from zz_revize where Poradi = 2") === 0, "bez připojení nic neuloženo");
    const queued = await page.evaluate(() => new Promise((resolve) => {
      const rq = indexedDB.open("tavozz-technik", 1);
      rq.onsuccess = () => { const g = rq.result.transaction("fronta").objectStore("fronta").getAll(); g.onsuccess = () => resolve(g.result.map((i) => i.telo)); };
    }));
    check(queued.length === 1 && queued[0].poradi === 2, "ve frontě je jeden záznam");

    await context.setOffline(false);
    await page.waitForFunction(() => document.getElementById("fronta-info").dataset.fronta === "0", null, { timeout: 60000 });
    check(count(svc, "select count(*) from zz_revize where Poradi = 2") === 1, "po obnovení připojení uloženo jednou");
    // sent once more (a lost answer): the server knows the key
    const again = await page.evaluate((body) => TZ.zavolej("POST", "/api/technik/zz/revize", body), queued[0]);
    check(again.znovu === true && again.protokol === "R-2/ZZ", "opakované odeslání: " + JSON.stringify(again));
    check(count(svc, "select count(*) from zz_revize where Poradi = 2") === 1, "ani podruhé není uloženo dvakrát");
    check(count(svc, "select count(*) from web_podani") === 2, "dva klíče odeslaných záznamů");
  } finally {
    await phone.browser.close();
  }

  // the same pages on a tablet
  const tablet = await openBrowser(svc, { width: 1024, height: 768 });
  try {
    const { page } = tablet;
    await svc.login(page, "technik1");
    await page.waitForSelector("#hledani:not([hidden])");
    made.push(await screenshot(page, "technik-tablet-hledani"));
    await openItem(page, "MJ-01", "MJ-01");
    made.push(await screenshot(page, "technik-tablet-karta"));
    await page.click('#karta button[data-druh="3"]');
    await page.waitForSelector("#revize-form");
    await answerChecklist(page, ["v_7"]);
    await page.click("#pridat-zavadu");
    await page.selectOption(".zavada select[name=katalog]", "8");
    await page.check(".zavada input[name=overit]");
    // a photograph above 10 MB is drawn again smaller before it is sent
    const big = await page.evaluate(async () => {
      const c = document.createElement("canvas");
      c.width = 4000; c.height = 3000;
      const g = c.getContext("2d");
      const img = g.createImageData(4000, 3000);
      for (let i = 0; i < img.data.length; i += 4) {
        const n = (Math.random() * 24) | 0;
        img.data[i] = 90 + n; img.data[i + 1] = 100 + n; img.data[i + 2] = 110 + n; img.data[i + 3] = 255;
      }
      g.putImageData(img, 0, 0);
      return c.toDataURL("image/png").split(",")[1];
    });
    const bigPng = Buffer.from(big, "base64");
    check(bigPng.length > 10 * 1024 * 1024, "zkušební snímek je větší než 10 MB: " + bigPng.length);
    await page.setInputFiles("form > .foto input.foto-vstup", { name: "velka.png", mimeType: "image/png", buffer: bigPng });
    await page.waitForSelector("form > .foto .fotky img");
    made.push(await screenshot(page, "technik-tablet-zaznam"));
    await page.fill('input[name="provedl"]', "Ing. Petr Dvořák");
    await page.click("#ulozit");
    await page.waitForSelector("#cislo-protokolu");
    await page.waitForFunction(() => document.getElementById("fronta-info").dataset.fronta === "0");
    const stored = svc.sql("select length(ZALOHA), jmeno from prilohy where PC_zavady is null and jmeno = 'velka.jpg'").trim().split("\n").pop().split("\t");
    check(Number(stored[0]) > 0 && Number(stored[0]) <= 10 * 1024 * 1024, "zmenšená fotografie uložena: " + stored.join(" "));
    // an accessory's inspection
    await page.goto(svc.baseUrl + "/technik#/");
    await openItem(page, "R-001", "R-001");
    await page.click("#karta .tlacitka button");
    await page.waitForSelector("#revize-form");
    await page.check('input[name=typ][value="3"]');
    await page.check('input[name=vysledek][value="Opraven"]');
    await page.fill('textarea[name=poznamka]', "Vyměněn spojovací článek");
    made.push(await screenshot(page, "technik-tablet-vp"));
    await page.click("#ulozit");
    await page.waitForSelector("#hotovo:not([hidden]) .vysledek");
    check(count(svc, "select count(*) from revize where PORADI = 1 and DRUH = 'R' and TYPREVIZE = '3' and VYSLEDEK = 'Opraven' and poznamka1 = 'Vyměněn spojovací článek'") === 1,
      "revize vázacího prostředku uložena");
  } finally {
    await tablet.browser.close();
    await svc.stop();
  }
  for (const f of made) check(fs.statSync(f).size > 0, "snímek " + f);
  console.log("Snímky:\n" + made.join("\n"));
});
