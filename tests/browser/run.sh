#!/usr/bin/env bash
# Runs one browser test (a *.test.mjs file) with Debian's chromium driven by
# playwright-core. Installs playwright-core from the lock file into
# tests/browser/node_modules (npm ci) when it is missing. Exit code 77 (the
# test is skipped) when node, npm or chromium is not installed.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
script="$1"
chromium="${TAVOZZ_CHROMIUM:-/usr/bin/chromium}"
if ! command -v node >/dev/null; then
  echo "Prohlížečové testy přeskočeny: chybí node (apt-get install nodejs npm)."; exit 77
fi
if [ ! -x "$chromium" ]; then
  echo "Prohlížečové testy přeskočeny: chybí $chromium (apt-get install chromium)."; exit 77
fi
if [ ! -f "$here/node_modules/playwright-core/package.json" ]; then
  if ! command -v npm >/dev/null; then
    echo "Prohlížečové testy přeskočeny: chybí npm pro instalaci playwright-core."; exit 77
  fi
  # one installation at a time when several tests start together
  exec 9>"$here/.npm-ci.lock"
  flock 9
  if [ ! -f "$here/node_modules/playwright-core/package.json" ]; then
    if ! (cd "$here" && npm ci --no-audit --no-fund --ignore-scripts >&2); then
      echo "Prohlížečové testy přeskočeny: playwright-core se nepodařilo nainstalovat (npm ci)."; exit 77
    fi
  fi
  flock -u 9
fi
export TAVOZZ_CHROMIUM="$chromium"
exec node "$script"
