#!/usr/bin/env bash
# Times the recorder ORNREC on a synthetic tree beside the floor (find printing
# the same facts), beside two parallel or fast walkers (fd, bfs) and beside two
# peer tools (mtree, aide), in one run, with a warm and with a cold cache, as
# medians of several runs, and prints the ratios.
#
#   bench/run.sh [small|large|huge|dense|wide|all|scale] [RUNS] [warm|cold|both]
#
# Several sizes may be given in one quoted word ("large huge"); all is small,
# large and dense, scale is small, large and huge. huge is 100,000 folders and
# 3,000,000 files, wide one folder of 1,000,000 files (see make_tree.py).
#
# First run: ORNREC with no snapshot (walk + snapshot) against
#   find -printf '%p\n%s\n%T@\n', fd -HI --changed-before 2100-01-01 (a stat per
#   entry), bfs -printf (the same facts as find), mtree -c -k size,time and aide --init.
# Second run: after a deterministic change of about 1% of the files and
# folders, ORNREC with the first run's snapshot (walk, comparison, report
# block, new snapshot) against the same walkers, mtree -f (the first run's
# record) plus mtree -c, and aide --update. An unchanged tree must add exactly
# the run header.
# The recorder is timed three ways: as it starts (its listing workers follow
# the cores), with KORVANE_WALK_THREADS=1 (one thread), and under
# taskset -c 0,1 (a two-core machine).
#
# Cold cache: before every timed command the page, dentry and inode caches are
# dropped (sync; echo 3 > /proc/sys/vm/drop_caches). That needs root and a
# kernel that lets this container write there; otherwise the cold half is
# skipped with a message. The default is both halves.
#
# BENCH_QUICK=1 leaves out mtree and AIDE (they take minutes on the large tree),
# for a quick look at the recorder beside find, fd and bfs; on huge and wide
# they are left out unless BENCH_QUICK=0.
#
# Each size prints the cost per entry (folders and files) of the recorder's
# runs, its second run over its first, and its peak memory; with large and huge
# in one invocation, the per-entry cost of huge over that of large.
#
# ORNREC is taken from $KORVANE_BUILD/bin (default build/bench, built here as
# RelWithDebInfo when missing). Work files go to $BENCH_WORK (default
# bench/work/); the huge tree takes about 3.1 million inodes, so give it a
# fast local disk or a RAM disk of its own with room, as root:
#   mkdir -p /tmp/bench-huge && mount -t tmpfs -o size=8g,nr_inodes=5m tmpfs /tmp/bench-huge
#   BENCH_WORK=/tmp/bench-huge bench/run.sh huge 3 warm; umount /tmp/bench-huge
# (the files are sparse: the tree takes inodes and 3-4 GB of kernel
# memory for them, no data pages). make_tree.py holds only the folders (about 60 MB
# for huge) and switches the tree between its two states in a stream.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source_dir="$(dirname "$here")"
sizes="${1:-small}"
[ "$sizes" = all ] && sizes="small large dense"
[ "$sizes" = scale ] && sizes="small large huge"
runs="${2:-5}"
caches="${3:-both}"
[ "$caches" = both ] && caches="warm cold"
build="${KORVANE_BUILD:-$source_dir/build/bench}"
work="${BENCH_WORK:-$here/work}"
mkdir -p "$work"

if [ ! -x "$build/bin/ORNREC" ]; then
  cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_TESTS=OFF >/dev/null
  cmake --build "$build" --target ORNREC -j "$(nproc)" >/dev/null
fi
ornrec="$build/bin/ORNREC"
# The peers come from Debian's packages.
if ! command -v mtree >/dev/null || ! command -v aide >/dev/null || ! command -v bfs >/dev/null \
  || ! { command -v fdfind >/dev/null || command -v fd >/dev/null; } || [ ! -x /usr/bin/time ]; then
  sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq mtree-netbsd aide time bfs fd-find >/dev/null || true
fi
fd_tool="$(command -v fdfind || command -v fd || true)"
for tool in mtree aide find bfs "$fd_tool" /usr/bin/time python3 taskset; do
  command -v "$tool" >/dev/null || { echo "bench: ${tool:-fd} is missing" >&2; exit 1; }
done

# Whether the caches can be dropped here.
can_drop_caches() { [ "$(id -u)" -eq 0 ] && sync && echo 3 2>/dev/null > /proc/sys/vm/drop_caches; }
cold_caches="$caches"
if [[ " $caches " == *" cold "* ]] && ! can_drop_caches; then
  echo "bench: cannot drop the caches here (needs root and a writable /proc/sys/vm/drop_caches): cold cache skipped" >&2
  caches="${caches//cold/}"
fi

# The listing workers the recorder starts beside its walk: the usable cores, at
# least 2, at most 8 (the same rule as the recorder's).
workers_for() { local n="$1"; (( n < 2 )) && n=2; (( n > 8 )) && n=8; echo "$n"; }

# measure LABEL COMMAND...: one timed run, appended to $results as
# "CACHE.LABEL wall cpu peak_kb". With a cold cache the caches are dropped
# first. A non-zero exit of the peers (differences found) is expected.
measure() {
  local label="$1"; shift
  [ "$cache" = cold ] && { sync; echo 3 > /proc/sys/vm/drop_caches; }
  /usr/bin/time -f "%e %U %S %M" -o "$work/time.out" "$@" >/dev/null 2>&1 || true
  read -r wall user sys peak < <(tail -n 1 "$work/time.out")
  echo "$cache.$label $wall $(echo "$user + $sys" | bc) $peak" >> "$results"
}

recorder_env() { echo env KORVANE_PREFIX="$prefix" KORVANE_UI=headless KORVANE_UI_LOG=/dev/null "$@"; }
recorder() { $(recorder_env "$ornrec"); }

# The recorder three ways; `prepare` puts the install folder in the state the run starts from.
measure_recorders() {
  local phase="$1" prepare="$2"
  $prepare; measure "recorder.$phase" $(recorder_env "$ornrec")
  $prepare; measure "recorder_1thread.$phase" $(recorder_env KORVANE_WALK_THREADS=1 "$ornrec")
  $prepare; measure "recorder_2cores.$phase" taskset -c 0,1 $(recorder_env "$ornrec")
}

measure_walkers() {
  local phase="$1"
  measure "find.$phase" find "$c" -printf '%p\n%s\n%T@\n'
  measure "fd.$phase" "$fd_tool" -HI --changed-before 2100-01-01 . "$c"
  measure "bfs.$phase" bfs "$c" -printf '%p\n%s\n%T@\n'
}

no_snapshot() { rm -f "$ornex/Snapshot.dat" "$ornex/Report.dat"; }
pristine_snapshot() { cp "$work/$size/snapshot.pristine" "$ornex/Snapshot.dat"; rm -f "$ornex/Report.dat"; }

bench_size() {
  size="$1"
  quick="${BENCH_QUICK:-}"
  [ -z "$quick" ] && case "$size" in huge|wide) quick=1 ;; *) quick=0 ;; esac
  prefix="$work/$size/machine"
  c="$prefix/drive_c" ornex="$prefix/drive_c/ORNEX"
  local peers="$work/$size/peers"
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
  echo "entries $(find "$c" -mindepth 1 | wc -l)" >> "$results"
  echo "cores $(nproc) workers $(workers_for "$(nproc)") workers_2cores $(workers_for 2)" >> "$results"

  for cache in $caches; do
    python3 "$here/make_tree.py" "$c/data" "$size" pristine >/dev/null
    # Warm the cache (a cold run drops it again before each command).
    find "$c" -printf '%p\n%s\n%T@\n' >/dev/null
    no_snapshot; recorder; no_snapshot
    for ((i = 0; i < runs; i++)); do
      measure_walkers first
      measure_recorders first no_snapshot
      [ "$quick" = 1 ] && continue
      measure "mtree.create" sh -c "mtree -c -k size,time -p '$c' > '$peers/tree.pristine.mtree'"
      rm -f "$peers/aide.db" "$peers/aide.db.new"
      measure "aide.init" aide --init -c "$peers/aide.conf"
    done
    cp "$ornex/Snapshot.dat" "$work/$size/snapshot.pristine"
    [ -f "$peers/aide.db.new" ] && mv "$peers/aide.db.new" "$peers/aide.db.pristine"

    if [ "$cache" = warm ]; then
      # An unchanged tree: exactly the run header.
      rm -f "$ornex/Report.dat"
      recorder
      echo "unchanged.report_lines $(wc -l < "$ornex/Report.dat")" >> "$results"
    fi

    python3 "$here/make_tree.py" "$c/data" "$size" mutated >/dev/null
    find "$c" -printf '%p\n%s\n%T@\n' >/dev/null
    for ((i = 0; i < runs; i++)); do
      measure_walkers second
      measure_recorders second pristine_snapshot
      [ "$quick" = 1 ] && continue
      measure "mtree.verify" mtree -f "$peers/tree.pristine.mtree" -p "$c"
      measure "mtree.create2" sh -c "mtree -c -k size,time -p '$c' > '$peers/tree.mutated.mtree'"
      cp "$peers/aide.db.pristine" "$peers/aide.db"; rm -f "$peers/aide.db.new"
      measure "aide.update" aide --update -c "$peers/aide.conf"
    done
    echo "changed.report_lines $(wc -l < "$ornex/Report.dat")" >> "$results"
  done
  python3 "$here/make_tree.py" "$c/data" "$size" pristine >/dev/null

  python3 - "$results" "$size" "$cold_caches" "$caches" "$work/per_entry.txt" <<'PY'
import statistics, sys
rows, extra = {}, {}
for line in open(sys.argv[1]):
    parts = line.split()
    if len(parts) == 2 or parts[0] in ("cores", "entries"):
        extra[parts[0]] = " ".join(parts[1:])
        continue
    rows.setdefault(parts[0], []).append((float(parts[1]), float(parts[2]), int(parts[3])))
def med(label, i=0):
    return statistics.median(r[i] for r in rows[label])
def peak(label):
    return max(r[2] for r in rows[label]) / 1024
print(f"\n== {sys.argv[2]} tree: medians of {len(next(iter(rows.values())))} runs ==")
print(f"cores {extra['cores']}")
if "cold" in sys.argv[3] and "cold" not in sys.argv[4]:
    print("cold cache: skipped (the caches cannot be dropped here)")
print(f"{'':26}{'wall s':>9}{'cpu s':>9}{'peak MB':>9}")
for label in rows:
    print(f"{label:26}{med(label):9.3f}{med(label, 1):9.3f}{peak(label):9.1f}")
def ratio(a, bs):
    return med(a) / sum(med(b) for b in bs)
peers = {"first": [("find", ["find.first"]), ("fd", ["fd.first"]), ("bfs", ["bfs.first"]),
                   ("mtree -c", ["mtree.create"]), ("aide --init", ["aide.init"])],
         "second": [("find", ["find.second"]), ("fd", ["fd.second"]), ("bfs", ["bfs.second"]),
                    ("mtree -f + -c", ["mtree.verify", "mtree.create2"]), ("aide --update", ["aide.update"])]}
print("ratios (wall, recorder / peer):")
for cache in ("warm", "cold"):
    for phase in ("first", "second"):
        for variant in ("recorder", "recorder_1thread", "recorder_2cores"):
            label = f"{cache}.{variant}.{phase}"
            if label not in rows:
                continue
            text = "  ".join(f"/{name} {ratio(label, [f'{cache}.{p}' for p in parts]):.2f}"
                             for name, parts in peers[phase] if all(f"{cache}.{p}" in rows for p in parts))
            print(f"  {cache} {phase:6} {variant:17} {text}")
entries = int(extra["entries"])
print(f"per entry ({entries} entries on the drive, wall, recorder as it starts):")
with open(sys.argv[5], "a") as per_entry:
    for cache in ("warm", "cold"):
        first, second = f"{cache}.recorder.first", f"{cache}.recorder.second"
        if first not in rows or second not in rows:
            continue
        first_ns, second_ns = med(first) / entries * 1e9, med(second) / entries * 1e9
        print(f"  {cache} first {first_ns:.0f} ns  second {second_ns:.0f} ns  "
              f"second/first {med(second) / med(first):.2f}  "
              f"peak MB first {peak(first):.1f} second {peak(second):.1f}")
        per_entry.write(f"{sys.argv[2]} {cache} {first_ns:.1f} {second_ns:.1f}\n")
print(f"unchanged tree: report lines {extra.get('unchanged.report_lines')} (1 = the run header alone); "
      f"changed tree: report lines {extra.get('changed.report_lines')}")
PY
}

rm -f "$work/per_entry.txt"
for size in $sizes; do
  bench_size "$size"
done

# The growth of the cost per entry from the large tree to the huge one.
if [[ " $sizes " == *" large "* && " $sizes " == *" huge "* ]]; then
  python3 - "$work/per_entry.txt" <<'PY'
import sys
cost = {}
for line in open(sys.argv[1]):
    size, cache, first, second = line.split()
    cost[(size, cache)] = (float(first), float(second))
print("\n== per-entry cost, huge / large ==")
for cache in ("warm", "cold"):
    if ("large", cache) in cost and ("huge", cache) in cost:
        (lf, ls), (hf, hs) = cost[("large", cache)], cost[("huge", cache)]
        print(f"  {cache} first {hf / lf:.2f}  second {hs / ls:.2f}")
PY
fi
