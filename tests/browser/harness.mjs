// The harness of the browser tests: a fresh data directory with accounts, the
// service on a free loopback port, Debian's chromium through playwright-core.
//
//   import { startService, openBrowser, check } from "./harness.mjs";
//   const svc = await startService({ accounts: [{ login: "technik1", role: "technik" }] });
//   const { browser, page } = await openBrowser(svc, { width: 390, height: 844 });
//   await svc.login(page, "technik1");
//   ...
//   await browser.close(); await svc.stop();
//
// Environment (set by CTest): TAVOZZ_CLI, TAVOZZ_SERVER, TAVOZZ_TEST_WORK
// (a folder for the data), TAVOZZ_SCREENSHOTS, TAVOZZ_CHROMIUM.
import { spawn, spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import net from "node:net";
import { chromium } from "playwright-core";

export const cli = process.env.TAVOZZ_CLI;
export const serverProgram = process.env.TAVOZZ_SERVER;
export const screenshots = process.env.TAVOZZ_SCREENSHOTS || path.resolve("screenshots");
export const defaultPassword = "Heslo-pro-test-1";

// Fails the test with a message.
export function check(condition, message) {
  if (!condition) throw new Error("Selhalo: " + message);
}

// Runs tavozz-cli; returns its standard output. `input` goes to its standard input.
export function runCli(args, input) {
  const r = spawnSync(cli, args, { input: input ?? "", encoding: "utf8" });
  if (r.status !== 0) throw new Error(`tavozz-cli ${args.join(" ")}: ${r.status}\n${r.stdout}${r.stderr}`);
  return r.stdout;
}

function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.listen(0, "127.0.0.1", () => { const p = s.address().port; s.close(() => resolve(p)); });
    s.on("error", reject);
  });
}

// A new data directory (the demonstration data unless `demo: false`) with
// the accounts given ({login, role: "technik"|"zakaznik", firma, password}),
// and the service on it. `prepare(dir)` may change the data before the service starts.
export async function startService({ accounts = [], demo = true, prepare } = {}) {
  const work = process.env.TAVOZZ_TEST_WORK || fs.mkdtempSync("/tmp/tavozz-browser-");
  fs.rmSync(work, { recursive: true, force: true });
  fs.mkdirSync(work, { recursive: true });
  const dir = path.join(work, "data");
  runCli(["init", dir, ...(demo ? ["--demo"] : [])]);
  for (const a of accounts) {
    const args = ["user", "add", dir, a.login, "--role", a.role];
    if (a.role === "zakaznik") args.push("--firma", String(a.firma ?? 1));
    runCli(args, (a.password ?? defaultPassword) + "\n");
  }
  if (prepare) await prepare(dir);
  const port = await freePort();
  const child = spawn(serverProgram, [dir, "--listen", `127.0.0.1:${port}`], {
    stdio: ["ignore", "pipe", "pipe"],
    env: { ...process.env, QT_QPA_PLATFORM: "offscreen" },
  });
  let log = "";
  child.stdout.on("data", (d) => { log += d; });
  child.stderr.on("data", (d) => { log += d; });
  const baseUrl = `http://127.0.0.1:${port}`;
  // ready when it answers
  for (let i = 0; ; ++i) {
    try { await fetch(baseUrl + "/prihlaseni"); break; } catch (e) {
      if (child.exitCode !== null || i > 100) throw new Error("Služba se nespustila:\n" + log);
      await new Promise((r) => setTimeout(r, 100));
    }
  }
  return {
    dir, baseUrl, work,
    get log() { return log; },
    cli: (args, input) => runCli(args, input),
    sql: (statement) => runCli(["sql", dir, statement]),
    // Logs in through the login page.
    async login(page, login, password = defaultPassword) {
      await page.goto(baseUrl + "/prihlaseni");
      await page.fill("#login", login);
      await page.fill("#heslo", password);
      await Promise.all([page.waitForURL((u) => !u.pathname.startsWith("/prihlaseni")), page.click("#prihlasit")]);
    },
    async stop() {
      if (child.exitCode === null) {
        child.kill("SIGTERM");
        await new Promise((r) => child.once("exit", r));
      }
    },
  };
}

// Chromium with a page of the viewport size (phone 390x844, tablet 820x1180).
export async function openBrowser(svc, viewport = { width: 1280, height: 800 }, options = {}) {
  const browser = await chromium.launch({
    executablePath: process.env.TAVOZZ_CHROMIUM || "/usr/bin/chromium",
    args: ["--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage"],
  });
  const context = await browser.newContext({ viewport, acceptDownloads: true, locale: "cs-CZ", ...options });
  const page = await context.newPage();
  page.on("pageerror", (e) => console.error("Chyba stránky:", e.message));
  return { browser, context, page };
}

// A screenshot into the screenshots folder; returns its path.
export async function screenshot(page, name) {
  fs.mkdirSync(screenshots, { recursive: true });
  const file = path.join(screenshots, name + ".png");
  await page.screenshot({ path: file, fullPage: true });
  return file;
}

// Runs a test body; the service and browser are stopped whatever happens, and
// the exit code tells CTest the result.
export async function runTest(body) {
  try {
    await body();
    console.log("OK");
    process.exit(0);
  } catch (e) {
    console.error(e.stack || String(e));
    process.exit(1);
  }
}
