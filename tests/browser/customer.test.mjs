// The customer's pages on a phone and a tablet: the due list and the register
// lists of its own company only (with the states "po termínu"), an item with
// its inspections, the evidence card and the equipment protocol downloaded
// and read back, the calendar link renewed (the old one stops working).
import { spawnSync } from "node:child_process";
import { startService, openBrowser, runTest, check, screenshot } from "./harness.mjs";

function pdfText(file) {
  const r = spawnSync("pdftotext", ["-layout", file, "-"], { encoding: "utf8" });
  check(r.status === 0, "pdftotext " + file + ": " + r.stderr);
  return r.stdout;
}

function isoDaysFromToday(days) {
  const d = new Date(Date.now() + days * 86400000);
  return d.toISOString().slice(0, 10);
}

function czech(iso) {
  const [y, m, d] = iso.split("-");
  return `${Number(d)}.${Number(m)}.${y}`;
}

await runTest(async () => {
  const overdue = isoDaysFromToday(-20), soon = isoDaysFromToday(10);
  const svc = await startService({
    accounts: [{ login: "zakaznik1", role: "zakaznik", firma: 1 }, { login: "zakaznik2", role: "zakaznik", firma: 2 }],
    prepare(dir) {
      // one accessory overdue and one due soon for company 1, one overdue for company 2
      const sql = (s) => spawnSync(process.env.TAVOZZ_CLI, ["sql", dir, s], { encoding: "utf8" });
      sql(`update basic set DAT_PLAN_1='${overdue}', DAT_PLAN_3=null where EVID_C='R-002'`);
      sql(`update basic set DAT_PLAN_1='${soon}', DAT_PLAN_3=null where EVID_C='L-014'`);
      sql(`update basic set DAT_PLAN_1='${overdue}' where EVID_C='X-120'`);
      // an inspection of company 1's crane: its protocol
      const r = spawnSync(process.env.TAVOZZ_CLI, ["equipment", "inspect", dir, "1", "1", czech(isoDaysFromToday(-5))], { encoding: "utf8" });
      check(r.status === 0, "equipment inspect: " + r.stdout + r.stderr);
    },
  });
  const inspectionId = Number(svc.sql("select max(iD) from zz_revize").split("\n")[1]);
  const viewports = [["telefon", { width: 390, height: 844 }], ["tablet", { width: 820, height: 1180 }]];
  for (const [name, viewport] of viewports) {
    const { browser, page } = await openBrowser(svc, viewport);
    try {
      await svc.login(page, "zakaznik1");
      await page.waitForSelector("#radky tr");
      const due = await page.textContent("#radky");
      check(due.includes("R-002") && due.includes("po termínu"), "R-002 je po termínu: " + due);
      check(due.includes("L-014") && due.includes("do 30 dnů"), "L-014 je do 30 dnů: " + due);
      check(!due.includes("X-120"), "termíny jiné firmy nejsou vidět: " + due);
      console.log(await screenshot(page, `zakaznik-terminy-${name}`));

      await page.click('button[data-registr="vp"]');
      await page.waitForFunction(() => document.getElementById("nadpis").textContent === "Vázací prostředky");
      const list = await page.textContent("#radky");
      for (const evid of ["R-001", "R-002", "L-014"]) check(list.includes(evid), `${evid} v seznamu`);
      for (const evid of ["X-120", "T-03", "S-07"]) check(!list.includes(evid), `${evid} (jiná firma) v seznamu není`);
      console.log(await screenshot(page, `zakaznik-seznam-${name}`));

      if (name === "telefon") {
        // the accessory's card
        await page.click("text=R-001");
        await page.waitForSelector("#detail:not(.skryte)");
        check((await page.textContent("#detail-revize")).includes("Ing. Petr Dvořák"), "revize R-001 na stránce položky");
        console.log(await screenshot(page, "zakaznik-polozka-telefon"));
        const [card] = await Promise.all([page.waitForEvent("download"), page.click("text=Evidenční karta (PDF)")]);
        const cardText = pdfText(await card.path());
        check(cardText.includes("EVIDENČNÍ KARTA") && cardText.includes("R-001") && cardText.includes("Strojírny Šumperk"),
          "evidenční karta R-001:\n" + cardText);

        // the crane's inspection protocol
        await page.click('#zpet');
        await page.click('button[data-registr="zz"]');
        await page.click("text=MJ-01");
        await page.waitForSelector("#detail-revize a");
        const [protocol] = await Promise.all([page.waitForEvent("download"), page.click("#detail-revize a")]);
        const protocolText = pdfText(await protocol.path());
        check(protocolText.includes("MJ-01"), "protokol revize MJ-01:\n" + protocolText);
        check(new URL(protocol.url()).pathname === `/api/zakaznik/protokol/${inspectionId}.pdf`, "protokol " + protocol.url());

        // the calendar link, renewed
        const oldLink = await page.textContent("#kalendar-odkaz");
        const before = await fetch(oldLink);
        check(before.status === 200 && (await before.text()).includes("R-002"), "kalendář podle odkazu");
        page.once("dialog", (d) => d.accept());
        await page.click("#kalendar-obnovit");
        await page.waitForFunction((old) => document.getElementById("kalendar-odkaz").textContent !== old, oldLink);
        const newLink = await page.textContent("#kalendar-odkaz");
        check((await fetch(oldLink)).status === 404, "starý odkaz kalendáře přestal platit");
        const after = await fetch(newLink);
        const ics = await after.text();
        check(after.status === 200 && ics.startsWith("BEGIN:VCALENDAR") && !ics.includes("X-120"), "nový odkaz kalendáře:\n" + ics);
        const log = svc.sql("select LOGIN, AKCE, POZADAVEK, STAV from web_log order by ID");
        check(log.includes("zakaznik1\tzapis\tPOST /api/zakaznik/kalendar/obnovit\t200"), "obnovení odkazu v protokolu:\n" + log);
      }
    } finally {
      await browser.close();
    }
  }
  await svc.stop();
});
