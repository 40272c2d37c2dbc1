#!/usr/bin/env bash
# Builds every fuzz target with libFuzzer and the address and undefined-behaviour
# sanitizers (clang), then runs each for SECONDS seconds, all at once.
#
#   fuzz/run.sh SECONDS [TARGET ...]     e.g. fuzz/run.sh 600   or   fuzz/run.sh 60 purge_fuzz
#
# Each target works on its own corpus in build/fuzz/corpus/<name>/, seeded from
# fuzz/corpus/<name>/; whatever libFuzzer adds stays there, out of git. A crash,
# leak, time-out or sanitizer report leaves its input in build/fuzz/artifacts/<name>/;
# copy it into fuzz/corpus/<name>/ so the normal tests run it from then on.
# The summary gives each target's executions and the inputs that failed.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:?usage: fuzz/run.sh SECONDS [TARGET ...]}"
shift
root="$PWD"
build="$root/build/fuzz"

# clang and its sanitizer runtimes are needed only here, so they are installed here.
need=()
for p in clang libclang-rt-14-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq "${need[@]}"
fi
scripts/install-deps.sh

flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g -O1"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DKORVANE_LIBFUZZER=ON -DKORVANE_TESTS=OFF -DKORVANE_BENCH=OFF -DKORVANE_WITH_QT=OFF >/dev/null

if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for src in fuzz/*_fuzz.cpp; do
    name="$(basename "$src" .cpp)"
    targets+=("$name")
  done
fi
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
pids=()
for target in "${targets[@]}"; do
  seed="${target%_fuzz}"
  corpus="$build/corpus/$seed"
  artifacts="$build/artifacts/$seed"
  mkdir -p "$corpus" "$artifacts"
  [ -d "fuzz/corpus/$seed" ] && cp -n fuzz/corpus/"$seed"/* "$corpus"/ 2>/dev/null || true
  # A target stops at its first failure; fix it, keep its input, and run again.
  ( cd "$build" && "$build/bin/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" >"$build/$target.log" 2>&1 ) &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do
  wait "$pid" || status=1
done

printf '%-24s %14s %8s %s\n' target executions failed corpus
for target in "${targets[@]}"; do
  seed="${target%_fuzz}"
  runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/$target.log" | tail -1 | grep -o '[0-9]*$' || true)"
  failed="$(find "$build/artifacts/$seed" -type f | wc -l)"
  entries="$(find "$build/corpus/$seed" -type f | wc -l)"
  printf '%-24s %14s %8s %s\n' "$target" "${runs:-?}" "$failed" "$entries"
done
exit "$status"
