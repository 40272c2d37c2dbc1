#!/usr/bin/env bash
# Times the recorder ORNREC on a synthetic tree beside the floor (find printing
# the same facts) and beside two peer tools (mtree, aide), in one run, warm
# cache, as medians of several runs.
#
#   bench/run.sh [small|large|dense|all] [RUNS]
#
# First run: ORNREC with no snapshot (walk + snapshot) against
#   find -printf '%p\n%s\n%T@\n', mtree -c -k size,time and aide --init.
# Second run: after a deterministic change of about 1% of the files and
# folders, ORNREC with the first run's snapshot (walk, comparison, report
# block, new snapshot) against find, mtree -f (the first run's record) plus mtree -c, and
# aide --update. An unchanged tree must add exactly the run header.
#
# ORNREC is taken from $KORVANE_BUILD/bin (default build/bench, built here as
# RelWithDebInfo when missing). Work files go to bench/work/.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source_dir="$(dirname "$here")"
sizes="${1:-small}"
[ "$sizes" = all ] && sizes="small large dense"
runs="${2:-5}"
build="${KORVANE_BUILD:-$source_dir/build/bench}"
work="$here/work"
mkdir -p "$work"

if [ ! -x "$build/bin/ORNREC" ]; then
  cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_TESTS=OFF >/dev/null
  cmake --build "$build" --target ORNREC -j "$(nproc)" >/dev/null
fi
ornrec="$build/bin/ORNREC"
# The peers come from Debian's packages.
if ! command -v mtree >/dev/null || ! command -v aide >/dev/null || [ ! -x /usr/bin/time ]; then
  sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq mtree-netbsd aide time >/dev/null || true
fi
for tool in mtree aide find /usr/bin/time python3; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing" >&2; exit 1; }
done

# measure LABEL COMMAND...: one timed run, appended to $results as
# "LABEL wall cpu peak_kb". A non-zero exit of the peers (differences found) is expected.
measure() {
  local label="$1"; shift
  /usr/bin/time -f "%e %U %S %M" -o "$work/time.out" "$@" >/dev/null 2>&1 || true
  read -r wall user sys peak < <(tail -n 1 "$work/time.out")
  echo "$label $wall $(echo "$user + $sys" | bc) $peak" >> "$results"
}

recorder_command() { echo env KORVANE_PREFIX="$prefix" KORVANE_UI=headless KORVANE_UI_LOG=/dev/null "$ornrec"; }
recorder() { $(recorder_command); }

bench_size() {
  local size="$1"
  prefix="$work/$size/machine"
  local c="$prefix/drive_c" ornex="$prefix/drive_c/ORNEX" peers="$work/$size/peers"
  results="$work/$size/results.txt"
  mkdir -p "$c/WINDOWS" "$ornex" "$peers"
  : > "$results"
  printf '[windows]\r\nload=\r\n' > "$c/WINDOWS/WIN.INI"
  printf '[boot]\r\nshell=Explorer.exe\r\n' > "$c/WINDOWS/SYSTEM.INI"
  # Every report item on; no turn-off times (the recorder ends after its work); no purge.
  printf '%s\r\n' C " 0 " "-1 " "-1 " "-1 " "-1 " "-1 " "-1 " "-1 " "-1 " " 0 " " 0 " "" " 0 " > "$ornex/ORNEX.ini"
  cat > "$peers/aide.conf" <<CONF
database_in=file:$peers/aide.db
database_out=file:$peers/aide.db.new
gzip_dbout=no
report_url=stdout
log_level=error
SizeTime = s+m
$c SizeTime
CONF
  python3 "$here/make_tree.py" "$c/data" "$size" pristine

  # Warm the cache, then the first runs.
  find "$c" -printf '%p\n%s\n%T@\n' >/dev/null
  recorder; rm -f "$ornex/Snapshot.dat" "$ornex/Report.dat"
  for ((i = 0; i < runs; i++)); do
    measure "floor.first" find "$c" -printf '%p\n%s\n%T@\n'
    rm -f "$ornex/Snapshot.dat" "$ornex/Report.dat"
    measure "recorder.first" $(recorder_command)
    measure "mtree.create" sh -c "mtree -c -k size,time -p '$c' > '$peers/tree.pristine.mtree'"
    rm -f "$peers/aide.db" "$peers/aide.db.new"
    measure "aide.init" aide --init -c "$peers/aide.conf"
  done
  cp "$ornex/Snapshot.dat" "$work/$size/snapshot.pristine"
  mv "$peers/aide.db.new" "$peers/aide.db.pristine"

  # An unchanged tree: exactly the run header.
  rm -f "$ornex/Report.dat"
  recorder
  local unchanged
  unchanged="$(wc -l < "$ornex/Report.dat")"
  echo "unchanged.report_lines $unchanged" >> "$results"

  python3 "$here/make_tree.py" "$c/data" "$size" mutated
  find "$c" -printf '%p\n%s\n%T@\n' >/dev/null
  for ((i = 0; i < runs; i++)); do
    measure "floor.second" find "$c" -printf '%p\n%s\n%T@\n'
    cp "$work/$size/snapshot.pristine" "$ornex/Snapshot.dat"; rm -f "$ornex/Report.dat"
    measure "recorder.second" $(recorder_command)
    measure "mtree.verify" mtree -f "$peers/tree.pristine.mtree" -p "$c"
    measure "mtree.create2" sh -c "mtree -c -k size,time -p '$c' > '$peers/tree.mutated.mtree'"
    cp "$peers/aide.db.pristine" "$peers/aide.db"; rm -f "$peers/aide.db.new"
    measure "aide.update" aide --update -c "$peers/aide.conf"
  done
  echo "changed.report_lines $(wc -l < "$ornex/Report.dat")" >> "$results"
  python3 "$here/make_tree.py" "$c/data" "$size" pristine >/dev/null

  python3 - "$results" "$size" <<'PY'
import statistics, sys
rows = {}
extra = {}
for line in open(sys.argv[1]):
    parts = line.split()
    if len(parts) == 2:
        extra[parts[0]] = parts[1]
        continue
    rows.setdefault(parts[0], []).append((float(parts[1]), float(parts[2]), int(parts[3])))
def med(label, i):
    return statistics.median(r[i] for r in rows[label])
def peak(label):
    return max(r[2] for r in rows[label]) / 1024
print(f"\n== {sys.argv[2]} tree: medians of {len(rows['recorder.first'])} runs, warm cache ==")
print(f"{'':18}{'wall s':>9}{'cpu s':>9}{'peak MB':>9}")
for label in rows:
    print(f"{label:18}{med(label, 0):9.3f}{med(label, 1):9.3f}{peak(label):9.1f}")
def ratio(a, bs):
    return med(a, 0) / sum(med(b, 0) for b in bs)
print("ratios (wall):")
print(f"  first:  recorder/floor {ratio('recorder.first', ['floor.first']):.2f}  "
      f"recorder/mtree -c {ratio('recorder.first', ['mtree.create']):.2f}  "
      f"recorder/aide --init {ratio('recorder.first', ['aide.init']):.2f}")
print(f"  second: recorder/floor {ratio('recorder.second', ['floor.second']):.2f}  "
      f"recorder/(mtree -f + mtree -c) {ratio('recorder.second', ['mtree.verify', 'mtree.create2']):.2f}  "
      f"recorder/aide --update {ratio('recorder.second', ['aide.update']):.2f}")
print(f"unchanged tree: report lines {extra.get('unchanged.report_lines')} (1 = the run header alone); "
      f"changed tree: report lines {extra.get('changed.report_lines')}")
PY
}

for size in $sizes; do
  bench_size "$size"
done
