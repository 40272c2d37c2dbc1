#!/usr/bin/env bash
# Crash injection at scale: the suite's crash-injection tests (the recorder's
# run, the viewer's purge, the backup's copy) with N kill points each instead
# of the suite's 100, 40 and 40, spread over their shards and run side by
# side. Prints each shard's figures and the totals: kill points run and
# invariant violations (there must be none).
#
#   bench/crash_injection.sh [N]      (default 2000)
set -euo pipefail
cd "$(dirname "$0")/.."
points="${1:-2000}"
preset="${PRESET:-default}"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)" >/dev/null
log="build/$preset/crash_injection.log"
status=0
KORVANE_CRASH_POINTS="$points" ctest --preset "$preset" -R 'CrashInjection' -j "$(nproc)" --timeout 7200 -V >"$log" 2>&1 || status=$?
grep -o 'crash-injection [a-z ]*: points.*' "$log" | sort
grep -o 'crash-injection [a-z ]*: points [0-9]* violations [0-9]*' "$log" |
  awk -F': ' '{ kind = substr($1, 17); split($2, f, " "); points[kind] += f[2]; violations[kind] += f[4] }
       END { for (k in points) printf "total %-10s kill points %6d  violations %d\n", k, points[k], violations[k] }'
grep -E 'tests passed|tests failed' "$log" || true
exit "$status"
