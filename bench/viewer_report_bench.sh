#!/usr/bin/env bash
# The report of previous runs on a large ReportFile: the time from pressing
# "Report Changes" with the default span to the filled report window (and
# straight out again), beside the floor of reading the file once
# (grep -c '^'). Not a test: it prints the times and their ratio.
#
#   bench/viewer_report_bench.sh [SIZE_MB]      (default 100)
#   bench/viewer_report_bench.sh list [ENTRIES] (default 1000000)
#
# The second form times one long list: a run that added ENTRIES files, its
# report window opened and the new files shown, on real windows (Qt,
# offscreen unless DISPLAY names a display) beside the same flow headless,
# with the peak memory of each.
#
# BUILD_DIR names the build to use (default build/default, RelWithDebInfo);
# it is configured and ORNEX built when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=report
if [ "${1:-}" = list ]; then
  mode=list
  shift
  entries="${1:-1000000}"
fi
size_mb="${1:-100}"
build="${BUILD_DIR:-build/default}"
if [ ! -x "$build/bin/ORNEX" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" --target ORNEX -j "$(nproc)" >/dev/null
fi
ornex="$PWD/$build/bin/ORNEX"

machine="$(mktemp -d "${TMPDIR:-/tmp}/korvane-bench-report.XXXXXX")"
trap 'rm -rf "$machine"' EXIT
c="$machine/drive_c"
mkdir -p "$c/ORNEX" "$c/WINDOWS" "$machine/dosdevices"
ln -s "$c" "$machine/dosdevices/c:"
# Drive c, no purge, every report item on, no turn-off times, temporary files ignored, no password.
printf 'c\r\n 0 \r\n-1 \r\n-1 \r\n-1 \r\n-1 \r\n-1 \r\n-1 \r\n-1 \r\n-1 \r\n 0 \r\n-1 \r\n\r\n 0 \r\n' > "$c/ORNEX/ORNEX.ini"

if [ "$mode" = list ]; then
  report="$c/ORNEX/Report.dat"
  python3 - "$report" "$entries" <<'PY'
import sys
path, entries = sys.argv[1], int(sys.argv[2])
with open(path, "wb") as out:
    out.write(b"*02-01-2024 @ 08:00:00\r\n")
    for i in range(entries):
        out.write(f"DC:\\toolchain\\lib\\gcc\\x86_64-linux-gnu\\module{i // 1000:04d}\\part{i:07d}.o\r\n".encode())
PY
  # Report Changes, Ok, the new files' Details; the script is then used
  # up and ORNEX ends at the wait (status 3) with the list on show.
  printf '%s\n' "click MainForm.Command2" "click DateRangeForm.Command1" "click ReportForm.Command5" \
    > "$machine/script.txt"
  # The best wall time of three runs and the peak memory of that run.
  measure() {
    python3 - "$@" <<'PY'
import os, resource, subprocess, sys, time
best = None
for _ in range(3):
    pid_start = time.perf_counter()
    pid = os.fork()
    if pid == 0:
        fd = os.open(os.environ["BENCH_OUT"], os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
        os.dup2(fd, 1); os.dup2(fd, 2)
        os.execvp(sys.argv[1], sys.argv[1:])
    _, status, usage = os.wait4(pid, 0)
    elapsed = time.perf_counter() - pid_start
    if best is None or elapsed < best[0]:
        best = (elapsed, usage.ru_maxrss / 1024.0)
print(f"{best[0]:.3f} {best[1]:.1f}")
PY
  }
  export BENCH_OUT="$machine/out"
  read -r headless headless_mb < <(measure env KORVANE_PREFIX="$machine" KORVANE_UI="script:$machine/script.txt" \
    KORVANE_UI_LOG="$machine/log.txt" "$ornex")
  grep -q 'script ended' "$machine/log.txt" || { echo "ORNEX did not get to the list:" >&2; cat "$machine/log.txt" >&2; exit 1; }
  platform="${QT_QPA_PLATFORM:-}"
  [ -n "$platform" ] || { [ -n "${DISPLAY:-}" ] && platform=xcb || platform=offscreen; }
  read -r windows windows_mb < <(measure env KORVANE_PREFIX="$machine" KORVANE_UI=qt QT_QPA_PLATFORM="$platform" \
    KORVANE_UI_SCRIPT="$machine/script.txt" KORVANE_UI_LOG="$machine/log.txt" "$ornex")
  grep -q 'script ended' "$machine/log.txt" || { echo "ORNEX on windows did not get to the list:" >&2; cat "$machine/log.txt" >&2; exit 1; }
  echo "ReportFile: $entries new files in one run ($(stat -c %s "$report") bytes)"
  printf '%-35s %s s, %s MB peak\n' "headless, the list shown:" "$headless" "$headless_mb" \
    "Qt ($platform), the list shown:" "$windows" "$windows_mb"
  awk -v w="$windows" -v h="$headless" -v wm="$windows_mb" -v hm="$headless_mb" \
    'BEGIN { printf "ratio Qt / headless:               %.2f time, %.2f memory\n", w / h, wm / hm }'
  exit 0
fi

# Runs of a busy machine: folders and files added and removed, changed files
# with their details lines, Internet files, a configuration block, turn-off times.
python3 - "$c/ORNEX/Report.dat" "$size_mb" <<'PY'
import sys
path, size_mb = sys.argv[1], int(sys.argv[2])
limit = size_mb * 1024 * 1024
with open(path, "wb") as out:
    written, run = 0, 0
    while written < limit:
        day = run % 28 + 1
        lines = [f"*02-{day:02d}-2024 @ 08:{run % 60:02d}:00"]
        lines += [f"AC:\\Program Files\\Vendor{run}\\Module{i}\\" for i in range(5)]
        lines += [f"BC:\\Old Programs\\Gone{run}\\Part{i}\\" for i in range(2)]
        lines += [f"CC:\\Program Files\\Vendor{run}\\Module{i % 5}\\file{i:04d}.dll" for i in range(60)]
        lines += [f"DC:\\Documents and Settings\\user\\My Documents\\report{run}-{i:04d}.doc" for i in range(60)]
        lines += [f"EC:\\WINDOWS\\SYSTEM32\\obsolete{run}-{i:04d}.dll" for i in range(30)]
        for i in range(40):
            lines.append(f"FC:\\WINDOWS\\SYSTEM32\\changed{i:04d}.dll")
            lines.append(f"GSize: {1000 + i} => {1200 + i}      Date: 01/{day:02d}/2024 08:00:00 UTC => 02/{day:02d}/2024 09:30:00 UTC")
        lines += [f"DC:\\WINDOWS\\Temporary Internet Files\\Content.IE5\\ABC{run % 97}\\page{i}.htm" for i in range(20)]
        lines += ["YC:\\WINDOWS\\WIN.INI", "----Line----", f"load=old{run}.exe", "----changed to----",
                  f"load=new{run}.exe", "ZC:\\WINDOWS\\WIN.INI"]
        lines += [f"~02-{day:02d}-2024 @ 17:00:00"]
        data = ("\r\n".join(lines) + "\r\n").encode()
        out.write(data)
        written += len(data)
        run += 1
PY
report="$c/ORNEX/Report.dat"
# Report Changes, Ok with the default span; once the report window waits for
# the user the script is used up and ORNEX ends there (status 3), so the time
# is that of the filled report window.
printf '%s\n' "click MainForm.Command2" "click DateRangeForm.Command1" > "$machine/script.txt"

# The best of three runs of a command, in seconds (bash's own timer, no fork of its own).
best() {
  local best_time="" t
  TIMEFORMAT='%3R'
  for _ in 1 2 3; do
    # Not /dev/null: grep stops at the first match when its output is thrown away.
    t=$( { time "$@" >"$machine/out" 2>&1; } 2>&1 ) || true
    best_time=$(awk -v a="$t" -v b="$best_time" 'BEGIN { print (b == "" || a + 0 < b + 0) ? a : b }')
  done
  echo "$best_time"
}

cat "$report" >/dev/null # into the page cache
floor=$(best grep -c '^' "$report")
viewer=$(best env KORVANE_PREFIX="$machine" KORVANE_UI="script:$machine/script.txt" \
  KORVANE_UI_LOG="$machine/log.txt" "$ornex")
if ! grep -q '^show ReportForm$' "$machine/log.txt"; then
  echo "ORNEX did not show the report window:" >&2
  cat "$machine/log.txt" >&2
  exit 1
fi
lines=$(grep -c '^' "$report")
bytes=$(stat -c %s "$report")
echo "ReportFile: $bytes bytes, $lines lines"
echo "grep -c '^':                        ${floor} s"
echo "ORNEX to the filled report window:  ${viewer} s"
awk -v v="$viewer" -v f="$floor" 'BEGIN { printf "ratio:                              %.2f\n", v / f }'
