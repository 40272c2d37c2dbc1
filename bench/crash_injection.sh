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
bin="build/$preset/bin"
# Each shard is one process (the suite's per-test time limit does not apply here).
shards() {
  "$bin/$1" --gtest_list_tests --gtest_filter="$2" |
    awk '/^[^ ]/ { suite = $1 } /^  / { print suite $1 }'
}
status=0
{ shards recorder_tests 'Shards/RecorderCrashInjection.*' | sed 's/^/recorder_tests /'
  shards viewer_tests 'Shards/ViewerPurgeCrashInjection.*:Shards/BackupCrashInjection.*' | sed 's/^/viewer_tests /'; } |
  KORVANE_CRASH_POINTS="$points" xargs -P "$(nproc)" -L 1 sh -c '"$0/$1" --gtest_filter="$2"' "$bin" >"$log" 2>&1 || status=$?
grep -o 'crash-injection [a-z ]*: points.*' "$log" | sort
grep -o 'crash-injection [a-z ]*: points [0-9]* violations [0-9]*' "$log" |
  awk -F': ' '{ kind = substr($1, 17); split($2, f, " "); points[kind] += f[2]; violations[kind] += f[4] }
       END { for (k in points) printf "total %-10s kill points %6d  violations %d\n", k, points[k], violations[k] }'
echo "failed tests: $(grep -c '^\[  FAILED  \] .*ms)' "$log" || true)"
exit "$status"
