#!/usr/bin/env bash
# korvane-report on a large ReportFile: `show` and `show --net` of the whole
# span (and each as JSON), beside the floor of reading the file once
# (wc -l), with the wall time and the peak memory of each (/usr/bin/time -v)
# and the ratios of --net to plain show. Not a test: it prints figures.
#
#   bench/report_tool.sh [RUNS] [OUTPUTS_DIR]   (default 22412 runs, about 200 MB)
#
# The report is made by bench/make_report.py (the same bytes for the same
# RUNS) and kept in BENCH_WORK (default /tmp/korvane-bench-report-tool) for
# the next run. With OUTPUTS_DIR each output is also kept there, to compare
# two builds byte for byte. BUILD_DIR names the build to use (default
# build/default); it is configured and korvane-report built when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-22412}"
outputs="${2:-}"
build="${BUILD_DIR:-build/default}"
if [ ! -x "$build/bin/korvane-report" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" --target korvane-report -j "$(nproc)" >/dev/null
fi
case "$build" in /*) ;; *) build="$PWD/$build" ;; esac
tool="$build/bin/korvane-report"
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (apt-get install time)" >&2; exit 1; }

work="${BENCH_WORK:-/tmp/korvane-bench-report-tool}"
machine="$work/machine-$runs"
c="$machine/drive_c"
if [ ! -s "$c/ORNEX/Report.dat" ]; then
  mkdir -p "$c/ORNEX" "$c/WINDOWS" "$machine/dosdevices"
  ln -sfn "$c" "$machine/dosdevices/c:"
  # Drive c, no purge, every report item on, no turn-off times, temporary files ignored, no password.
  printf 'c\r\n 0 \r\n-1 \r\n-1 \r\n-1 \r\n-1 \r\n-1 \r\n-1 \r\n-1 \r\n-1 \r\n 0 \r\n-1 \r\n\r\n 0 \r\n' \
    > "$c/ORNEX/ORNEX.ini"
  python3 bench/make_report.py "$c/ORNEX/Report.dat.part" "$runs"
  mv "$c/ORNEX/Report.dat.part" "$c/ORNEX/Report.dat"
fi
report="$c/ORNEX/Report.dat"
[ -z "$outputs" ] || mkdir -p "$outputs"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/korvane-bench-report.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT

# measure NAME COMMAND...: the best wall time of three runs and the peak
# memory of that run, as "seconds MiB"; the output goes to OUTPUTS_DIR/NAME.
measure() {
  local name="$1" best_s="" best_mb="" i
  shift
  for i in 1 2 3; do
    local status=0
    /usr/bin/time -v -o "$scratch/time" "$@" > "$scratch/out" 2> "$scratch/err" || status=$?
    if [ "$status" -gt 1 ]; then
      echo "$name failed ($status):" >&2
      cat "$scratch/err" >&2
      exit 1
    fi
    local s mb
    s="$(awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, p, ":"); t = 0; for (i = 1; i <= n; i++) t = t * 60 + p[i]; print t }' "$scratch/time")"
    mb="$(awk -F': ' '/Maximum resident set size/ { printf "%.1f", $2 / 1024 }' "$scratch/time")"
    if [ -z "$best_s" ] || awk "BEGIN { exit !($s < $best_s) }"; then
      best_s="$s"
      best_mb="$mb"
    fi
  done
  [ -z "$outputs" ] || cp "$scratch/out" "$outputs/$name"
  echo "$best_s $best_mb"
}

show=(env KORVANE_PREFIX="$machine" "$tool" show)

read -r floor_s floor_mb < <(measure floor wc -l "$report")
read -r plain_s plain_mb < <(measure show.txt "${show[@]}")
read -r net_s net_mb < <(measure show-net.txt "${show[@]}" --net)
read -r json_s json_mb < <(measure show.json "${show[@]}" --format json)
read -r jnet_s jnet_mb < <(measure show-net.json "${show[@]}" --net --format json)

size_mb="$(awk -v b="$(stat -c %s "$report")" 'BEGIN { printf "%.0f", b / 1048576 }')"
printf 'korvane-report on a %s MiB report of %s runs (best of 3, warm cache)\n' "$size_mb" "$runs"
printf '%-26s %9s %9s %10s %10s\n' "" "seconds" "MiB" "time/show" "mem/show"
row() {
  printf '%-26s %9.2f %9.1f %10.2f %10.2f\n' "$1" "$2" "$3" \
    "$(awk "BEGIN { print $2 / $plain_s }")" "$(awk "BEGIN { print $3 / $plain_mb }")"
}
row "floor (wc -l)" "$floor_s" "$floor_mb"
row "show" "$plain_s" "$plain_mb"
row "show --net" "$net_s" "$net_mb"
row "show --format json" "$json_s" "$json_mb"
row "show --net --format json" "$jnet_s" "$jnet_mb"
