#!/usr/bin/env bash
# Builds the Debian package of TAVO ZZ with CPack (DEB) into build/package
# (BUILD_DIR overrides build/) and checks what it holds (scripts/check-package.sh).
# Only the programs and their data are built, not the tests and benchmarks.
# Needs dpkg-dev (dpkg-shlibdeps works out the package's dependencies).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bdir="${BUILD_DIR:-$here/build}"
cmake -S "$here" -B "$bdir" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" ${CMAKE_ARGS:-} >/dev/null
cmake --build "$bdir" -j"${JOBS:-2}" --target tavozz tavozz-cli tavozz-designer tavozz-server tavozz_manual tavozz_pictures_rcc tavozz_install_data
out="$bdir/package"
mkdir -p "$out"
rm -f "$out"/tavozz_*.deb
(cd "$bdir" && cpack -G DEB -B "$out")
deb="$(ls "$out"/tavozz_*.deb)"
"$here/scripts/check-package.sh" "$deb"
echo "$deb"
