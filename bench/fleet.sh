#!/usr/bin/env bash
# The fleet on the journal's engines, in one run (not a test; it prints times
# and ratios):
#  1. MACHINES machines (100) each log on twice with RECORDS new files (1,000)
#     between; their runs go through journald and systemd-journal-upload to a
#     systemd-journal-remote collector. Then `korvane-report fleet` over the
#     collector, with and without --path, beside the floor
#     `journalctl --directory DIR -o json | wc -l` (target: at most 2x).
#  2. One recorder run with BIG_RECORDS new files (10,000), the journal on
#     (records = all) against off (records = none) (target: at most 1.1x).
# Root: everything runs in private mount, UTS and PID namespaces with a
# journald of its own, so no journal of this host is touched.
#
#   bench/fleet.sh [MACHINES] [RECORDS] [BIG_RECORDS] [RUNS]     (100 1000 10000 5)
#
# BUILD_DIR names the build to use (default build/default).
set -euo pipefail
cd "$(dirname "$0")/.."
machines="${1:-100}" records="${2:-1000}" big="${3:-10000}" runs="${4:-5}"
build="${BUILD_DIR:-build/default}"
if [ -z "${KORVANE_FLEET_BENCH_INSIDE:-}" ]; then
  [ "$(id -u)" -eq 0 ] || { echo "bench/fleet.sh needs root (a journald of its own)" >&2; exit 2; }
  if [ ! -x "$build/bin/ORNREC" ] || [ ! -x "$build/bin/korvane-report" ]; then
    cmake --preset default >/dev/null
    cmake --build "$build" --target ORNREC korvane-report -j "$(nproc)" >/dev/null
  fi
  KORVANE_FLEET_BENCH_INSIDE=1 exec timeout --kill-after=5 3600 \
    unshare --mount --uts --pid --fork --kill-child --mount-proc --propagation private "$0" "$@"
fi
bin="$PWD/$build/bin"
work=$(mktemp -d "${TMPDIR:-/tmp}/korvane-fleet-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
hostname korvane-bench

mount -t tmpfs tmpfs /run
mount -t tmpfs tmpfs /var/log
mount -t tmpfs tmpfs /etc/systemd
printf '[Journal]\nStorage=volatile\nRuntimeMaxUse=4G\nRateLimitIntervalSec=0\nForwardToSyslog=no\nForwardToWall=no\n' \
  >/etc/systemd/journald.conf
mkdir -p /run/systemd/journal
/usr/lib/systemd/systemd-journald &
for _ in $(seq 100); do [ -S /run/systemd/journal/socket ] && break; sleep 0.05; done

make_machine() { # PREFIX NAME
  local prefix=$1
  mkdir -p "$prefix/drive_c/WINDOWS" "$prefix/drive_c/ORNEX" "$prefix/drive_d/bin" "$prefix/dosdevices"
  ln -s ../drive_c "$prefix/dosdevices/c:"
  ln -s ../drive_d "$prefix/dosdevices/d:"
  printf '[windows]\r\n' >"$prefix/drive_c/WINDOWS/WIN.INI"
  printf 'CD\r\n 0 \r\n' >"$prefix/drive_c/ORNEX/ORNEX.ini"
  for _ in 1 2 3 4 5 6 7 8; do printf -- '-1 \r\n' >>"$prefix/drive_c/ORNEX/ORNEX.ini"; done
  printf ' 0 \r\n 0 \r\n\r\n 0 \r\n' >>"$prefix/drive_c/ORNEX/ORNEX.ini"
  printf '[machine]\nname = %s\n' "$2" >"$prefix/machine.ini"
}
add_files() { # PREFIX COUNT: COUNT new files, a tenth of them commands in D:\bin
  local prefix=$1 count=$2
  mkdir -p "$prefix/drive_c/APP"
  (cd "$prefix/drive_c/APP" && seq -f 'file%g.dat' 1 $((count - count / 10)) | xargs touch)
  (cd "$prefix/drive_d/bin" && seq -f 'tool%g' 1 $((count / 10)) | xargs touch)
}
log_on() { KORVANE_PREFIX=$1 KORVANE_UI=headless KORVANE_UI_LOG=/dev/null "$bin/ORNREC"; }
calc() { awk "BEGIN { printf \"%.6f\", $1 }"; }
less() { awk "BEGIN { exit !($1 < $2) }"; }
seconds() { # COMMAND...: the best of $runs wall times, in seconds
  local best="" start end took
  for _ in $(seq "$runs"); do
    start=$(date +%s.%N); "$@" >/dev/null 2>&1 || true; end=$(date +%s.%N)
    took=$(calc "$end - $start")
    if [ -z "$best" ] || less "$took" "$best"; then best=$took; fi
  done
  printf '%.3f' "$best"
}
ratio() { awk "BEGIN { printf \"%.2f\", $1 / $2 }"; }

echo "== $machines machines x $records records on a collector"
collector=$work/collector
mkdir -p "$collector"
port=$((20000 + RANDOM % 20000))
/usr/lib/systemd/systemd-journal-remote --listen-http=127.0.0.1:$port --output="$collector/" 2>/dev/null &
start=$(date +%s.%N)
for m in $(seq "$machines"); do
  make_machine "$work/m$m" "desk-$m"
  log_on "$work/m$m"
  add_files "$work/m$m" "$records"
  log_on "$work/m$m"
  rm -rf "$work/m$m"
done
echo "machines logged on twice: $(calc "$(date +%s.%N) - $start") s"
start=$(date +%s.%N)
/usr/lib/systemd/systemd-journal-upload --url=http://127.0.0.1:$port --save-state="$work/upload.state" --follow=no 2>/dev/null
echo "uploaded to the collector: $(calc "$(date +%s.%N) - $start") s"
entries=$(journalctl --directory="$collector" -o json | wc -l)
runs_on_collector=$(journalctl --directory="$collector" MESSAGE_ID=7e068ba8e9894979b07f85c4da7cbf6c -o cat | wc -l)
echo "entries on the collector: $entries, run entries: $runs_on_collector"

floor=$(seconds sh -c "journalctl --directory='$collector' -o json | wc -l")
fleet=$(seconds "$bin/korvane-report" fleet --journal-directory "$collector")
fleet_json=$(seconds "$bin/korvane-report" fleet --journal-directory "$collector" --format json)
fleet_path=$(seconds "$bin/korvane-report" fleet --journal-directory "$collector" --path 'D:\bin\*')
echo "journalctl -o json | wc -l (floor)   ${floor} s"
echo "korvane-report fleet                 ${fleet} s   $(ratio "$fleet" "$floor")x"
echo "korvane-report fleet --format json   ${fleet_json} s   $(ratio "$fleet_json" "$floor")x"
echo "korvane-report fleet --path D:\\bin\\*  ${fleet_path} s   $(ratio "$fleet_path" "$floor")x"

echo "== one run with $big records, the journal on against off"
big_machine=$work/big
make_machine "$big_machine" big
log_on "$big_machine"
add_files "$big_machine" "$big"
cp -a "$big_machine/drive_c/ORNEX" "$work/ORNEX.before"
timed_run() { # all|none: one second run's wall time
  local start end
  rm -rf "$big_machine/drive_c/ORNEX" && cp -a "$work/ORNEX.before" "$big_machine/drive_c/ORNEX"
  printf '[machine]\nname = big\n[journal]\nrecords = %s\n' "$1" >"$big_machine/machine.ini"
  start=$(date +%s.%N); log_on "$big_machine"; end=$(date +%s.%N)
  calc "$end - $start"
}
best_on="" best_off=""
for _ in $(seq "$runs"); do
  for mode in none all; do
    took=$(timed_run $mode)
    if [ $mode = all ]; then
      if [ -z "$best_on" ] || less "$took" "$best_on"; then best_on=$took; fi
    else
      if [ -z "$best_off" ] || less "$took" "$best_off"; then best_off=$took; fi
    fi
  done
done
sent=$(journalctl MESSAGE_ID=12993b65484742a1ab40209a6ae97778 KORVANE_MACHINE=big -o cat | wc -l)
echo "record entries sent in $runs runs with the journal on: $sent"
printf 'recorder, records = none   %.3f s\n' "$best_off"
printf 'recorder, records = all    %.3f s   %sx\n' "$best_on" "$(ratio "$best_on" "$best_off")"
