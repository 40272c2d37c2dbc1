#!/usr/bin/env bash
# The report of previous runs on a large ReportFile: the time from pressing
# "Report Changes" with the default span to the filled report window (and
# straight out again), beside the floor of reading the file once
# (grep -c '^'). Not a test: it prints the times and their ratio.
#
#   bench/viewer_report_bench.sh [SIZE_MB]      (default 100)
#
# BUILD_DIR names the build to use (default build/default, RelWithDebInfo);
# it is configured and ORNEX built when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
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
printf '%s\n' "click MainForm.Command2" "click DateRangeForm.Command1" "click ReportForm.OkButton" \
  "click MainForm.Command3" > "$machine/script.txt"

seconds() { python3 -c 'import sys,time; print(f"{time.time():.6f}")'; }
best() { # the best of three runs of the command, in seconds
  local best_time=""
  for _ in 1 2 3; do
    local start end
    start=$(seconds); "$@" >/dev/null; end=$(seconds)
    best_time=$(python3 -c "t=$end-$start; b='$best_time'; print(f'{min(t, float(b)) if b else t:.3f}')")
  done
  echo "$best_time"
}

cat "$report" >/dev/null # into the page cache
floor=$(best grep -c '^' "$report")
viewer=$(best env KORVANE_PREFIX="$machine" KORVANE_UI="script:$machine/script.txt" \
  KORVANE_UI_LOG="$machine/log.txt" "$ornex")
lines=$(grep -c '^' "$report")
bytes=$(stat -c %s "$report")
ratio=$(python3 -c "print(f'{$viewer / $floor:.2f}')")
echo "ReportFile: $bytes bytes, $lines lines"
echo "grep -c '^':                       ${floor} s"
echo "ORNEX open report and exit:        ${viewer} s"
echo "ratio:                             ${ratio}"
