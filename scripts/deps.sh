#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need
# (cups-client: the spooler command "lp" every print job goes through;
# qt6-httpserver-dev and libsodium-dev: the web service and its password hashes;
# libcurl: mail through the SMTP server of the settings; chromium: browser tests;
# python3-icalendar: reads calendar files back in the tests).
set -euo pipefail
pkgs=(cmake g++ make pkg-config qt6-base-dev libqt6sql6-sqlite libqt6sql6-psql
      libzip-dev libpugixml-dev libsqlite3-dev xvfb xauth fonts-dejavu-core qt6-translations-l10n
      poppler-utils libzint-dev zbar-tools cups-client
      qt6-httpserver-dev libsodium-dev libcurl4-openssl-dev chromium python3-icalendar)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
# node and npm run the browser tests (playwright-core from npm); Debian's
# nodejs only when no node is installed at all
if ! command -v node >/dev/null; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq nodejs npm
fi
