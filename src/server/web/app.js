// Shared helpers of the pages: calls of the service with the session's CSRF
// token, the login redirect, Czech dates.
"use strict";
const TZ = (() => {
  let csrf = sessionStorage.getItem("tz_csrf") || "";

  async function zavolej(metoda, adresa, data, volby = {}) {
    const hlavicky = { "Accept": "application/json" };
    let telo;
    if (data instanceof Blob || data instanceof FormData) {
      telo = data;
    } else if (data !== undefined) {
      hlavicky["Content-Type"] = "application/json";
      telo = JSON.stringify(data);
    }
    if (metoda !== "GET") hlavicky["X-CSRF-Token"] = csrf;
    Object.assign(hlavicky, volby.hlavicky || {});
    let odpoved;
    try {
      odpoved = await fetch(adresa, { method: metoda, headers: hlavicky, body: telo, credentials: "same-origin" });
    } catch (e) {
      const chyba = new Error("Služba není dostupná (zkontrolujte připojení).");
      chyba.offline = true;
      throw chyba;
    }
    if (odpoved.status === 401 && !volby.bezPresmerovani) {
      location.href = "/prihlaseni";
      throw new Error("Nejste přihlášeni.");
    }
    const typ = odpoved.headers.get("Content-Type") || "";
    const obsah = typ.startsWith("application/json") ? await odpoved.json() : await odpoved.blob();
    if (!odpoved.ok) {
      const chyba = new Error((obsah && obsah.chyba) || ("Chyba " + odpoved.status));
      chyba.status = odpoved.status;
      throw chyba;
    }
    return obsah;
  }

  function nastavRelaci(relace) {
    csrf = relace.csrf;
    sessionStorage.setItem("tz_csrf", csrf);
  }

  // The session of a page that needs one (role: "technik" or "zakaznik").
  async function relace(role) {
    const r = await zavolej("GET", "/api/relace");
    nastavRelaci(r);
    if (role && r.role !== role) { location.href = r.domu; throw new Error("Jiná role"); }
    const kdo = document.getElementById("kdo");
    if (kdo) kdo.textContent = r.login + (r.firmaNazev ? " – " + r.firmaNazev : "");
    return r;
  }

  // ISO date "2026-12-13" as "13.12.2026".
  function datum(iso) {
    if (!iso) return "";
    const [r, m, d] = iso.split("-");
    return Number(d) + "." + Number(m) + "." + r;
  }

  // An element with text (never HTML from data).
  function prvek(znacka, text, tridy) {
    const e = document.createElement(znacka);
    if (text !== undefined && text !== null) e.textContent = text;
    if (tridy) e.className = tridy;
    return e;
  }

  return { zavolej, relace, nastavRelaci, datum, prvek, get csrf() { return csrf; } };
})();

// The "Odhlásit" button of every page.
document.addEventListener("DOMContentLoaded", () => {
  const odhlasit = document.getElementById("odhlasit");
  if (odhlasit) odhlasit.addEventListener("click", async () => {
    try { await TZ.zavolej("POST", "/api/odhlaseni", undefined, { bezPresmerovani: true }); } catch (e) { /* ends anyway */ }
    sessionStorage.removeItem("tz_csrf");
    location.href = "/prihlaseni";
  });
});
