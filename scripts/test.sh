#!/usr/bin/env bash
# Sets up, builds and runs every test.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/deps.sh"
"$here/scripts/build.sh"
# a local PostgreSQL server for the tests of the multi-workstation option
source "$here/scripts/postgres-test-db.sh"
# playwright-core for the browser tests, exactly as locked (never at build time)
if command -v npm >/dev/null && [ ! -f "$here/tests/browser/node_modules/playwright-core/package.json" ]; then
  (cd "$here/tests/browser" && npm ci --no-audit --no-fund --ignore-scripts) || echo "playwright-core nelze nainstalovat; prohlížečové testy se přeskočí." >&2
fi
cd "${BUILD_DIR:-$here/build}"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2 "$@"
