#!/usr/bin/env bash
# The whole set-up for a fresh machine: installs what is missing, builds, runs every test.
# ./test.sh          default preset
# ./test.sh asan     address and undefined-behaviour sanitizers
# ./test.sh tsan     thread sanitizer, on every test labelled walk (those that run the threaded walk)
set -euo pipefail
cd "$(dirname "$0")"
preset="${1:-default}"
scripts/install-deps.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)"
ctest --preset "$preset" -j "$(nproc)"
