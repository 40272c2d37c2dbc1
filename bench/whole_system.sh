#!/usr/bin/env bash
# Watches a whole real system: maps a host folder (default /, the whole of
# this machine) as drive D of a bench machine, times the recorder's first run
# (no snapshot: walk and snapshot) and its second run (walk, comparison, report
# block, new snapshot), beside find -printf of the same facts, and compares the
# folders of the snapshot with `find ROOT -xdev -type d`.
#
#   bench/whole_system.sh [ROOT]
#
# The machine lives in $BENCH_WORK/whole (default bench/work/whole). When that
# lies inside ROOT, the walk must leave the machine's own folders out; the
# script counts them. The drive is read-only for the machine, so nothing of it
# writes into ROOT. The folders expected in the snapshot are those of
# `find ROOT -xdev -type d` less the mount points (find lists them, the walk
# does not enter another volume), less the machine's own and less those whose path
# holds a name the record files cannot hold (a `\`, `*`, control character or
# 0x7F), which are left out with what is below them. Unreadable folders are
# passed over and counted apart (none when run as root).
#
# ORNREC is taken from $KORVANE_BUILD/bin (default build/bench, built here as
# RelWithDebInfo when missing).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source_dir="$(dirname "$here")"
root="$(cd "${1:-/}" && pwd)"
build="${KORVANE_BUILD:-$source_dir/build/bench}"
work="${BENCH_WORK:-$here/work}/whole"
prefix="$work/machine"
c="$prefix/drive_c" ornex="$prefix/drive_c/ORNEX"

if [ ! -x "$build/bin/ORNREC" ]; then
  cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_TESTS=OFF >/dev/null
  cmake --build "$build" --target ORNREC -j "$(nproc)" >/dev/null
fi
ornrec="$build/bin/ORNREC"
[ -x /usr/bin/time ] || { echo "whole_system: /usr/bin/time is missing (Debian package time)" >&2; exit 1; }

rm -rf "$prefix"
mkdir -p "$c/WINDOWS" "$ornex" "$prefix/dosdevices"
ln -s "$root" "$prefix/dosdevices/d:"
printf '[drive d]\ntype = fixed\nreadonly = yes\n' > "$prefix/machine.ini"
printf '[windows]\r\nload=\r\n' > "$c/WINDOWS/WIN.INI"
printf '[boot]\r\nshell=Explorer.exe\r\n' > "$c/WINDOWS/SYSTEM.INI"
# Drive D watched, every report item on, no turn-off times, no purge.
printf '%s\r\n' D " 0 " "-1 " "-1 " "-1 " "-1 " "-1 " "-1 " "-1 " "-1 " " 0 " " 0 " "" " 0 " > "$ornex/ORNEX.ini"

# timed LABEL COMMAND...: prints "LABEL wall s, cpu s, peak MB".
timed() {
  local label="$1"; shift
  /usr/bin/time -f "%e %U %S %M" -o "$work/time.out" "$@" >/dev/null 2>&1 || true
  read -r wall user sys peak < <(tail -n 1 "$work/time.out")
  printf '%-34s wall %7.2f s  cpu %7.2f s  peak %7.1f MB\n' "$label" "$wall" "$(echo "$user + $sys" | bc)" \
    "$(echo "scale=1; $peak / 1024" | bc)"
  echo "$label $wall" >> "$work/walls.txt"
}
recorder=(env KORVANE_PREFIX="$prefix" KORVANE_UI=headless KORVANE_UI_LOG=/dev/null "$ornrec")

# The files of the snapshot: three lines each between "***" and "*****", less the folder headers.
snapshot_files() {
  LC_ALL=C awk '/^\*\*\*\*\*\r?$/ { exit } on && !/\*\r?$/ { n++ } /^\*\*\*\r?$/ { on = 1 } END { print int(n / 3) }' \
    "$ornex/Snapshot.dat"
}
# The folders of drive D in the snapshot: the folder list runs from line 2 to "***".
snapshot_folders() {
  LC_ALL=C awk 'NR > 1 && /^\*\*\*\r?$/ { exit } NR > 1 && /^D:\\/ { n++ } END { print n + 0 }' "$ornex/Snapshot.dat"
}

: > "$work/walls.txt"
echo "== whole system: $root as drive D ($(nproc) cores) =="
find "$root" -xdev -printf '%p\n%s\n%T@\n' >/dev/null 2>&1 || true   # warm the cache
timed "find -printf (floor)" find "$root" -xdev -printf '%p\n%s\n%T@\n'
rm -f "$ornex/Snapshot.dat" "$ornex/Report.dat"
timed "recorder first run (no snapshot)" "${recorder[@]}"
first_folders="$(snapshot_folders)"
timed "recorder second run" "${recorder[@]}"
second_folders="$(snapshot_folders)"
echo "report block of the second run: $(wc -l < "$ornex/Report.dat") lines (changes made meanwhile, and the header)"
python3 - "$work/walls.txt" <<'PY'
import sys
wall = {}
for line in open(sys.argv[1]):
    label, value = line.rsplit(" ", 1)
    wall[label.split(" (")[0]] = float(value)
find, first, second = wall["find -printf"], wall["recorder first run"], wall["recorder second run"]
print(f"ratios (wall): first/find {first / find:.2f}  second/find {second / find:.2f}  second/first {second / first:.2f}")
PY

found="$(find "$root" -xdev -type d 2>/dev/null | wc -l || true)"
own=0
[[ "$prefix/" == "${root%/}/"* ]] && own="$(find "$prefix" -xdev -type d 2>/dev/null | wc -l || true)"
unstorable="$(find "$root" -xdev -type d 2>/dev/null | LC_ALL=C grep -c $'[\\\\*\x01-\x1f\x7f]' || true)"
unreadable="$(find "$root" -xdev -type d ! -readable 2>/dev/null | wc -l || true)"
# Mount points: find lists them, the walk does not enter another volume.
# (Every count goes on when find meets files that others remove meanwhile.)
root_device="$(stat -c %d "$root/")"
mounts="$(find "$root" -xdev -type d -printf '%D\n' 2>/dev/null | grep -vcx "$root_device" || true)"
echo "folders: snapshot first run $first_folders, second run $second_folders; files in the second snapshot $(snapshot_files)"
echo "folders: find -xdev -type d $found; of them mount points $mounts, the machine's own $own," \
  "with a name the records cannot hold $unstorable;" \
  "unreadable (passed over, their subfolders not walked) $unreadable"
expected=$((found - mounts - own - unstorable))
echo "folders expected in the snapshot: $expected, difference $((second_folders - expected))" \
  "(folders made or removed by others meanwhile, and below unreadable ones)"
grep -c . "$ornex/Error.log" 2>/dev/null | sed 's/^/Error.log lines: /' || echo "Error.log lines: 0"
