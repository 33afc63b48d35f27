"use strict";
document.getElementById("prihlaseni").addEventListener("submit", async (udalost) => {
  udalost.preventDefault();
  const chyba = document.getElementById("chyba");
  chyba.textContent = "";
  try {
    const r = await TZ.zavolej("POST", "/api/prihlaseni", {
      login: document.getElementById("login").value.trim(),
      heslo: document.getElementById("heslo").value,
    }, { bezPresmerovani: true });
    TZ.nastavRelaci(r);
    location.href = r.domu;
  } catch (e) {
    chyba.textContent = e.message;
  }
});
