#!/usr/bin/env bash
# Sets up, builds and runs every test.
#   scripts/test.sh [--sanitize] [ctest arguments...]
# --sanitize builds with the address and undefined-behaviour sanitizers in a
# build folder of its own (build-sanitize) and runs the same suite there; a
# report of either sanitizer fails the test that met it.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
if [ "${1:-}" = "--sanitize" ]; then
  shift
  export BUILD_DIR="${BUILD_DIR:-$here/build-sanitize}"
  export CMAKE_ARGS="${CMAKE_ARGS:-} -DTAVOZZ_SANITIZE=ON"
  # leaks of the libraries' own start-up (fonts, Qt's plugins) are theirs,
  # told apart by library name only, never by our own symbols
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
  export LSAN_OPTIONS="suppressions=$here/scripts/sanitizer-suppressions.txt:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
fi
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
