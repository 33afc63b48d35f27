#!/usr/bin/env bash
# Checks a built Debian package of TAVO ZZ: its files (the programs, the
# launcher's entry, the icon, the manual page and the data in /usr/share/tavozz)
# and its dependencies. With TAVOZZ_DPKG_INSTALL=1, as root, it also installs
# the package into this system (apt-get, which brings the dependencies) and
# starts the installed programs: the command line's help, and the window from
# a home folder, which must make its program folder ~/TavoZZ with a new data
# directory. Meant for a throw-away machine (CI); otherwise that step is skipped.
set -euo pipefail
deb="${1:?usage: check-package.sh tavozz_VERSION_ARCH.deb}"
here="$(cd "$(dirname "$0")/.." && pwd)"
contents="$(dpkg-deb -c "$deb")"
missing=()
expect=(./usr/bin/tavozz ./usr/bin/tavozz-cli ./usr/bin/tavozz-designer ./usr/bin/tavozz-server
        ./usr/share/applications/tavozz.desktop ./usr/share/icons/hicolor/scalable/apps/tavozz.svg
        ./usr/share/man/man1/tavozz-cli.1
        ./usr/share/tavozz/tzz.rcc ./usr/share/tavozz/NavodTavoZZ.pdf
        ./usr/share/tavozz/sablony/Seznam_x.xlsx ./usr/share/tavozz/sablonyRev/souhprot.xlsx)
for f in "$here"/install/reports/*.pts; do
  expect+=("./usr/share/tavozz/reports/$(basename "$f")")
done
for f in "${expect[@]}"; do
  grep -qE " $(printf '%s' "$f" | sed 's/[.[\*^$]/\\&/g')\$" <<<"$contents" || missing+=("$f")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "The package lacks: ${missing[*]}" >&2
  exit 1
fi
depends="$(dpkg-deb -f "$deb" Depends)"
for d in libqt6widgets6 libqt6sql6-sqlite libzip; do
  grep -q "$d" <<<"$depends" || { echo "The package does not depend on $d: $depends" >&2; exit 1; }
done
echo "$(basename "$deb"): ${#expect[@]} files checked; Depends: $depends"

# the programs as unpacked from the package (no installation into this system):
# the help, the templates found in usr/share/tavozz, and the window started
# from a home folder making its program folder ~/TavoZZ
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root/pkg"
grep -q "Použití:" <<<"$("$root/pkg/usr/bin/tavozz-cli" --help)"
"$root/pkg/usr/bin/tavozz-cli" init "$root/data/Datazz" --demo >/dev/null
"$root/pkg/usr/bin/tavozz-cli" xlsx-list "$root/data" zz --out "$root/data/seznam.xlsx" >/dev/null
mkdir -p "$root/home"
(cd "$root/home" && HOME="$root/home" QT_QPA_PLATFORM=offscreen timeout 10 "$root/pkg/usr/bin/tavozz" >/dev/null 2>&1) || true
if [ ! -f "$root/home/TavoZZ/Datazz/datazz.sqlite" ] || [ -e "$root/home/Datazz" ]; then
  echo "The packaged window made no program folder ~/TavoZZ with its data" >&2
  exit 1
fi
echo "Unpacked programs: help, installed templates and the program folder ~/TavoZZ work."

if [ "${TAVOZZ_DPKG_INSTALL:-0}" != 1 ] || [ "$(id -u)" != 0 ]; then
  echo "Installation into the system skipped (TAVOZZ_DPKG_INSTALL=1 as root installs it)."
  exit 0
fi
apt-get install -y "$(realpath "$deb")"
grep -q "Použití:" <<<"$(/usr/bin/tavozz-cli --help)"
man -w tavozz-cli >/dev/null
home="$(mktemp -d)"
# the window started from the launcher: in the home folder, without a display
(cd "$home" && HOME="$home" QT_QPA_PLATFORM=offscreen timeout 15 /usr/bin/tavozz >/dev/null 2>&1) || true
if [ ! -f "$home/TavoZZ/Datazz/datazz.sqlite" ]; then
  echo "The installed program made no program folder ~/TavoZZ with its data" >&2
  exit 1
fi
[ ! -e "$home/Datazz" ] || { echo "The installed program put its data into the home folder" >&2; exit 1; }
echo "Installed and started: program folder $home/TavoZZ"
rm -rf "$home"
