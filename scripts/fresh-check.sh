#!/usr/bin/env bash
# The README's two commands on a new machine: builds a clean Debian 12 root
# with mmdebstrap from the package sources this machine's apt uses, copies a
# clean clone of the committed main into it and runs there scripts/test.sh in
# full and scripts/start.sh --demo up to its ready window under Xvfb. Prints one
# closing line with the time taken and the counts; exit code 1 on any failure.
# The root, its mounts and its processes are removed however the run ends.
#
#   scripts/fresh-check.sh [--keep] [--jobs N] [--stage root|deps|full]
#
#   --keep      leave the root (unmounted) for inspection and say where it is
#   --jobs N    build jobs inside the root (JOBS of build.sh)
#   --stage S   stop early: "root" after the root and the clone, "deps" after
#               scripts/deps.sh, configuring (cmake -S . -B build) and
#               starting the test database server (postgres-test-db.sh)
#
# TAVOZZ_FRESH_CACHE names the folder kept between runs (default
# /var/cache/tavozz-fresh-check): the downloaded packages, so that a second
# run is faster while installing the same. The logs of the last run are kept
# in its folder "logs". Needs root (asks sudo otherwise).
set -euo pipefail

suite=bookworm
window_limit=180
keep=0 jobs="" stage=full
while [ $# -gt 0 ]; do
  case "$1" in
    --keep) keep=1 ;;
    --jobs) jobs="${2:?--jobs needs a number}"; shift ;;
    --jobs=*) jobs="${1#--jobs=}" ;;
    --stage) stage="${2:?--stage needs root, deps or full}"; shift ;;
    --stage=*) stage="${1#--stage=}" ;;
    -h|--help) sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "$0"; exit 0 ;;
    *) echo "fresh-check: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
case "$stage" in root|deps|full) ;; *) echo "fresh-check: --stage is root, deps or full" >&2; exit 2 ;; esac
[[ -z "$jobs" || "$jobs" =~ ^[1-9][0-9]*$ ]] || { echo "fresh-check: --jobs needs a number" >&2; exit 2; }

if [ "$(id -u)" -ne 0 ]; then
  again=(--stage "$stage" ${jobs:+--jobs "$jobs"})
  [ "$keep" = 1 ] && again+=(--keep)
  exec sudo env ${TAVOZZ_FRESH_CACHE:+TAVOZZ_FRESH_CACHE="$TAVOZZ_FRESH_CACHE"} "$0" "${again[@]}"
fi

here="$(cd "$(dirname "$0")/.." && pwd)"
cache="${TAVOZZ_FRESH_CACHE:-/var/cache/tavozz-fresh-check}"
logs="$cache/logs"
t_start=$(date +%s)
root="" child=""

say() { echo "fresh-check: $*" >&2; }

# the one closing line, and the exit code
finish() {
  local what="$1" rc="$2"
  trap - EXIT
  cleanup
  if [ "$rc" -eq 0 ]; then
    echo "fresh-check: passed in $(( $(date +%s) - t_start )) s — $what"
  else
    echo "fresh-check: FAILED in $(( $(date +%s) - t_start )) s — $what"
  fi
  exit "$rc"
}

fail() {   # fail WHAT [LOG]: the end of the log, then the closing line
  if [ -n "${2:-}" ] && [ -f "$2" ]; then
    echo "----- last lines of $2" >&2
    tail -n 40 "$2" >&2
    echo "-----" >&2
  fi
  finish "$1${2:+ (log: $2)}" 1
}

root_pids() {
  local p
  [ -n "$root" ] || return 0
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/root" 2>/dev/null)" = "$root" ] && echo "${p#/proc/}"
  done
  return 0
}

root_mounts() {   # deepest first
  [ -n "$root" ] || return 0
  awk -v r="$root/" 'index($5, r) == 1 { print $5 }' /proc/self/mountinfo | sort -r
}

cleanup() {
  set +e
  [ -n "$child" ] && kill -TERM "$child" 2>/dev/null && wait "$child" 2>/dev/null
  [ -n "$root" ] && [ -d "$root" ] || return 0
  # everything still running inside the root (the test database server, Xvfb)
  local pids p _
  pids=$(root_pids)
  if [ -n "$pids" ]; then
    # shellcheck disable=SC2086
    kill -TERM $pids 2>/dev/null
    for _ in $(seq 20); do
      pids=$(root_pids); [ -z "$pids" ] && break
      sleep 0.5
    done
    # shellcheck disable=SC2086
    [ -n "$pids" ] && kill -KILL $pids 2>/dev/null && sleep 1
  fi
  for p in $(root_mounts); do
    umount "$p" 2>/dev/null || umount -l "$p" 2>/dev/null
  done
  if [ -n "$(root_mounts)" ]; then
    say "still mounted, the root stays: $(root_mounts | tr '\n' ' ')"
  elif [ "$keep" = 1 ]; then
    say "the root is kept in $root (chroot $root bash)"
  else
    local t0; t0=$(date +%s)
    rm -rf --one-file-system "$root"
    say "root removed in $(took "$t0") s"
  fi
  return 0
}
trap 'fail "interrupted"' INT TERM HUP
trap 'rc=$?; if [ $rc -ne 0 ]; then finish "stopped by an error of fresh-check.sh itself (exit $rc)" $rc; else cleanup; fi' EXIT

# run LOG COMMAND...: in the background, so that a signal reaches the trap at once
run() {
  local log="$1"; shift
  "$@" >"$log" 2>&1 9>&- &
  child=$!
  local rc=0
  wait "$child" || rc=$?
  child=""
  return "$rc"
}

# in_root COMMAND [ARG...]: bash inside the root, as root, with a clean environment
# (started through $netns when that is set)
netns=()
in_root() {
  "${netns[@]}" chroot "$root" /usr/bin/env -i HOME=/root USER=root LOGNAME=root SHELL=/bin/bash \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 TERM=dumb \
    ${jobs:+JOBS="$jobs"} ${pg_port:+TAVOZZ_PG_PORT="$pg_port"} /bin/bash -lc "$1" in-root "${@:2}"
}

took() { echo $(( $(date +%s) - $1 )); }

mkdir -p "$cache/archives/partial" "$logs"
exec 9>"$cache/lock"
if ! flock -n 9; then
  say "waiting for another run that uses $cache"
  flock 9
fi
rm -f "$logs"/*.log

# mmdebstrap from this machine's own package sources
if ! command -v mmdebstrap >/dev/null; then
  say "installing mmdebstrap"
  run "$logs/mmdebstrap-install.log" sh -c 'apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq mmdebstrap' \
    || fail "mmdebstrap could not be installed" "$logs/mmdebstrap-install.log"
fi

# the Debian sources of this machine's apt, with its release moved to ours
host_codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
mapfile -t sources < <(
  apt-get indextargets --format '$(REPO_URI) $(CODENAME) $(COMPONENT)' 'Identifier: Packages' 'Origin: Debian' 'Target-Of: deb' |
  awk -v h="$host_codename" -v s="$suite" '
    NF == 3 && h != "" && ($2 == h || index($2, h "-") == 1) {
      rel = s substr($2, length(h) + 1); key = $1 " " rel
      if (!(key in comps)) order[n++] = key
      if (index(" " comps[key] " ", " " $3 " ") == 0) comps[key] = comps[key] (comps[key] == "" ? "" : " ") $3
    }
    END { for (i = 0; i < n; i++) print "deb " order[i] " " comps[order[i]] }')
[ ${#sources[@]} -gt 0 ] || fail "no Debian package source of release ${host_codename:-?} in this machine's apt configuration"
aptopts=()
for k in Acquire::http::Proxy Acquire::https::Proxy; do
  v=$(apt-config dump --no-empty --format '%v' "$k" 2>/dev/null | head -1)
  [ -n "$v" ] && aptopts+=(--aptopt="$k \"$v\"")
done

# the root shares this machine's network: its test database server gets a
# port that no server here listens on (postgres-test-db.sh starts it there)
pg_port=""
for p in $(seq 5440 5499); do
  if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then pg_port=$p; break; fi
done

root=$(mktemp -d /var/tmp/tavozz-fresh-root.XXXXXX)
root=$(realpath "$root")
chmod 755 "$root"
t=$(date +%s)
# the package cache is mounted into the root while apt works there; dpkg
# does not sync every file (the root is thrown away)
bind_cache='mkdir -p "$1/var/cache/apt/archives" && mount --bind "'"$cache/archives"'" "$1/var/cache/apt/archives" && mount --make-private "$1/var/cache/apt/archives"'
run "$logs/mmdebstrap.log" mmdebstrap --mode=root --variant=apt --include=ca-certificates,git \
  --dpkgopt=force-unsafe-io \
  "${aptopts[@]}" --skip=essential/unlink \
  --setup-hook="$bind_cache" --customize-hook='umount "$1/var/cache/apt/archives"' \
  "$suite" "$root" "${sources[@]}" || fail "mmdebstrap could not make the root" "$logs/mmdebstrap.log"
say "root made by mmdebstrap in $(took "$t") s (${sources[*]})"
t_root=$(took "$t")

# as on a machine: the host's name server, no daemons started by package
# installation (postgres-test-db.sh starts its server itself), /proc, /sys,
# /dev and the package cache
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"
for d in proc sys dev; do
  mkdir -p "$root/$d"
  mount --rbind "/$d" "$root/$d"
  mount --make-rslave "$root/$d"
done
mount --bind "$cache/archives" "$root/var/cache/apt/archives"
mount --make-private "$root/var/cache/apt/archives"

# a clean clone of the committed main
rev=$(git -C "$here" rev-parse --short main)
run "$logs/clone.log" git -c safe.directory='*' clone --no-local --branch main "$here" "$root/root/tavozz" \
  || fail "git clone of main failed" "$logs/clone.log"
say "clone of main $rev in /root/tavozz"
[ "$stage" = root ] && finish "root ready in $t_root s, main $rev cloned" 0

# the dependencies, as the two commands install them
t=$(date +%s)
run "$logs/deps.log" in_root 'cd /root/tavozz && scripts/deps.sh' || fail "scripts/deps.sh failed" "$logs/deps.log"
t_deps=$(took "$t")
say "scripts/deps.sh in $t_deps s"
if [ "$stage" = deps ]; then
  t=$(date +%s)
  run "$logs/configure.log" in_root 'cd /root/tavozz && cmake -S . -B build' || fail "cmake -S . -B build failed after scripts/deps.sh" "$logs/configure.log"
  t_conf=$(took "$t")
  say "cmake -S . -B build in $t_conf s"
  t=$(date +%s)
  # the root's own server answers as the tests will reach it, on its own port
  pg_check='cd /root/tavozz && want="$TAVOZZ_PG_PORT" && source scripts/postgres-test-db.sh &&
    [ -n "${TAVOZZ_PG_DB:-}" ] && [ "$TAVOZZ_PG_PORT" = "$want" ] &&
    PGPASSWORD="$TAVOZZ_PG_PASSWORD" psql -X -h "$TAVOZZ_PG_HOST" -p "$TAVOZZ_PG_PORT" -U "$TAVOZZ_PG_USER" \
      -d "$TAVOZZ_PG_DB" -tAc "select inet_server_port(), version()"'
  run "$logs/postgres.log" in_root "$pg_check" || fail "the test database server does not answer in the root" "$logs/postgres.log"
  say "test database server in $(took "$t") s: $(tail -n 1 "$logs/postgres.log")"
  finish "root $t_root s, scripts/deps.sh $t_deps s, cmake configure $t_conf s, test database $(took "$t") s (main $rev)" 0
fi

# the test command in full
t=$(date +%s)
test_rc=0
run "$logs/test.log" in_root 'cd /root/tavozz && scripts/test.sh' || test_rc=$?
t_test=$(took "$t")
say "scripts/test.sh in $t_test s (exit $test_rc)"
line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$logs/test.log" | tail -1 || true)
if [ -z "$line" ]; then
  fail "scripts/test.sh ended (exit $test_rc) before ctest's summary" "$logs/test.log"
fi
total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
failed=$(sed -E 's/.*, ([0-9]+) tests? failed.*/\1/' <<<"$line")
skipped=$(sed -n '/^The following tests did not run:/,/^[^ \t]/p' "$logs/test.log" | grep -c '(Skipped)' || true)
counts="$total tests, $((total - failed - skipped)) passed, $failed failed"
[ "$skipped" -gt 0 ] && counts+=", $skipped skipped"
problems=()
[ "$test_rc" -ne 0 ] && problems+=("scripts/test.sh exit $test_rc")
[ "$skipped" -gt 0 ] && problems+=("tests skipped")
grep -q 'PostgreSQL is not available here' "$logs/test.log" && problems+=("PostgreSQL did not start in the root")
grep -q 'playwright-core nelze nainstalovat' "$logs/test.log" && problems+=("playwright-core not installed")
if [ ${#problems[@]} -gt 0 ]; then
  what="$counts (${problems[0]}"
  for p in "${problems[@]:1}"; do what+="; $p"; done
  fail "$what)" "$logs/test.log"
fi

# the start command up to its ready window, in a network of its own (loopback
# only): Xvfb's display and ports do not meet the host's, and nothing there
# may need the network any more
window_check='
cd /root/tavozz
t0=$(date +%s)
setsid scripts/start.sh --demo &
pid=$!
while :; do
  sleep 1
  now=$(date +%s)
  if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid"; echo "start.sh ended (exit $?) before its window was ready"; exit 1
  fi
  for auth in /tmp/xvfb-run.*/Xauthority; do
  for sock in /tmp/.X11-unix/X*; do
    [ -S "$sock" ] && [ -f "$auth" ] || continue
    export DISPLAY=":${sock##*/X}" XAUTHORITY="$auth"
    for w in $(xdotool search --onlyvisible --name "^TAVO ZZ" 2>/dev/null); do
      # the main window, not the splash (443 x 319)
      width=$(xdotool getwindowgeometry --shell "$w" | sed -n "s/^WIDTH=//p")
      if [ "${width:-0}" -gt 600 ]; then
        echo "windows shown:"
        for v in $(xdotool search --onlyvisible --name . 2>/dev/null); do echo "  $(xdotool getwindowname "$v")"; done
        echo "window-ready $((now - t0))"
        kill -TERM -- "-$pid"; wait "$pid"
        exit 0
      fi
    done
  done
  done
  if [ $((now - t0)) -ge "$1" ]; then
    echo "no ready window after $((now - t0)) s"; kill -TERM -- "-$pid"; exit 1
  fi
done'
t=$(date +%s)
start_rc=0
netns=(unshare --net sh -c 'ip link set lo up && exec "$@"' own-net)
run "$logs/start.log" in_root "$window_check" "$window_limit" || start_rc=$?
ready=$(sed -n 's/^window-ready //p' "$logs/start.log" | tail -1)
if [ "$start_rc" -ne 0 ] || [ -z "$ready" ]; then
  fail "$counts; scripts/start.sh --demo: $(tail -n 1 "$logs/start.log")" "$logs/start.log"
fi
say "scripts/start.sh --demo: window ready in $ready s"
finish "$counts; window ready in $ready s (main $rev; root $t_root s, deps $t_deps s, test.sh $t_test s)" 0
