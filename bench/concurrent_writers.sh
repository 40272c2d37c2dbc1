#!/usr/bin/env bash
# The attacks of the suite at scale: programs side by side (a purge beside
# the recorder, two purges), kills during a large copy, live reports during
# recorder runs, thread and memory limits, hard-linked data files, the
# install folder swapped for a link, and close signals in the first
# milliseconds, each with TIMES the suite's trials (default 10), spread over
# their shards and run side by side. Prints each attack's figures and the
# totals of losses, damaged reports, debris and false alarms (all must be 0).
#
#   bench/concurrent_writers.sh [TIMES]
set -euo pipefail
cd "$(dirname "$0")/.."
times="${1:-10}"
preset="${PRESET:-default}"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)" >/dev/null
log="build/$preset/concurrent_writers.log"
bin="build/$preset/bin"
tests() {
  "$bin/$1" --gtest_list_tests --gtest_filter="$2" |
    awk '/^[^ ]/ { suite = $1 } /^  / { print suite $1 }'
}
status=0
{ tests viewer_tests 'Shards/PurgeBesideRecorder.*:Shards/TwoPurges.*:Shards/KillDuringLargeCopy.*:Shards/LiveReportsDuringRecorderRuns.*:ThreadAndMemoryLimits.*:HardLinkedDataFiles.*:Shards/InstallFolderSwapped.*' | sed 's/^/viewer_tests /'
  tests setup_tests 'Shards/EarlySignals.*' | sed 's/^/setup_tests /'; } |
  KORVANE_ATTACK_TIMES="$times" xargs -P "$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))" -L 1 sh -c '"$0/$1" --gtest_filter="$2"' "$bin" >"$log" 2>&1 || status=$?
grep -o '^attack .*' "$log" | sort
grep -o '^attack [^:]*: trials [0-9]*' "$log" |
  awk -F': trials ' '{ trials[$1] += $2 } END { for (k in trials) printf "total %-45s trials %6d\n", k, trials[k] }'
for what in losses damaged debris "false alarms" "written through" "ended by the default action" "files written elsewhere" failed; do
  printf "total %-28s %d\n" "$what" "$(grep -o "^attack .*" "$log" | grep -o " $what [0-9]*" | awk '{ s += $NF } END { print s + 0 }')"
done
echo "failed tests: $(grep -c '^\[  FAILED  \] .*ms)' "$log" || true)"
exit "$status"
