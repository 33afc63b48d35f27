#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need
# (cups-client: the spooler command "lp" every print job goes through;
# qt6-httpserver-dev and libsodium-dev: the web service and its password hashes;
# libcurl: mail through the SMTP server of the settings; chromium: browser tests;
# python3-icalendar: reads calendar files back in the tests; dpkg-dev: the
# dependencies of the Debian package; desktop-file-utils: checks its launcher entry;
# qt6-websockets-dev: Qt HttpServer's CMake configuration asks for it, and
# Debian's qt6-httpserver-dev does not pull it in; xdotool: the real-input
# window tests type, click and turn the wheel through XTest under Xvfb;
# libpq-dev: the server connection's answer deadline works on libpq's socket;
# libreoffice-calc-nogui and libreoffice-writer-nogui: the tests read our
# workbooks and RTF files back with an independent program; postgresql is
# installed and started by postgres-test-db.sh).
set -euo pipefail
pkgs=(cmake g++ make pkg-config qt6-base-dev libqt6sql6-sqlite libqt6sql6-psql
      libzip-dev libpugixml-dev libsqlite3-dev xvfb xauth fonts-dejavu-core qt6-translations-l10n
      poppler-utils libzint-dev zbar-tools cups-client
      qt6-httpserver-dev libsodium-dev libcurl4-openssl-dev chromium python3-icalendar
      dpkg-dev desktop-file-utils qt6-websockets-dev xdotool libpq-dev
      libreoffice-calc-nogui libreoffice-writer-nogui)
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
