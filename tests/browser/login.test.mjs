// Login page: a wrong password is refused with a Czech message, the right one
// leads a customer to its own page and a technician to the technician's page.
import { startService, openBrowser, runTest, check, defaultPassword } from "./harness.mjs";

await runTest(async () => {
  const svc = await startService({
    accounts: [{ login: "zakaznik1", role: "zakaznik", firma: 1 }, { login: "technik1", role: "technik" }],
  });
  const { browser, page } = await openBrowser(svc, { width: 390, height: 844 });
  try {
    const cases = [
      { login: "zakaznik1", heslo: "spatne-heslo", chyba: "Nesprávné přihlašovací jméno nebo heslo." },
      { login: "nikdo", heslo: defaultPassword, chyba: "Nesprávné přihlašovací jméno nebo heslo." },
    ];
    for (const c of cases) {
      await page.goto(svc.baseUrl + "/prihlaseni");
      await page.fill("#login", c.login);
      await page.fill("#heslo", c.heslo);
      await page.click("#prihlasit");
      await page.waitForFunction(() => document.getElementById("chyba").textContent !== "");
      const text = await page.textContent("#chyba");
      check(text === c.chyba, `${c.login}: hlášení „${text}“`);
      check(new URL(page.url()).pathname === "/prihlaseni", "po chybném přihlášení zůstává přihlašovací stránka");
    }
    for (const [login, home] of [["zakaznik1", "/zakaznik"], ["technik1", "/technik"]]) {
      await svc.login(page, login);
      check(new URL(page.url()).pathname === home, `${login} přistál na ${page.url()}`);
      const cookies = await page.context().cookies();
      const session = cookies.find((c) => c.name === "tz_relace");
      check(session && session.httpOnly && session.sameSite === "Strict", "relace v cookie HttpOnly, SameSite=Strict");
      await page.click("#odhlasit");
      await page.waitForURL((u) => u.pathname === "/prihlaseni");
    }
    const log = svc.sql("select LOGIN, AKCE, STAV from web_log order by ID");
    for (const line of ["zakaznik1\tprihlaseni\t401", "nikdo\tprihlaseni\t401", "zakaznik1\tprihlaseni\t200", "technik1\todhlaseni\t200"])
      check(log.includes(line), `protokol přístupů obsahuje „${line}“:\n${log}`);
  } finally {
    await browser.close();
    await svc.stop();
  }
});
