#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (tree build-fuzz) and runs them, each in a
# scratch directory in memory, on its seed corpus fuzz/corpus/NAME.
#
#   scripts/fuzz.sh                          every target for a short, fixed number of runs (at
#                                            most 20 s each)
#                                            (the test command runs this; a crash fails it)
#   scripts/fuzz.sh --seconds N [NAME...]    the named targets (default: all) for N seconds
#                                            each; what they find is kept in build-fuzz/corpus/NAME
#
# Each run ends with one line per target: executions, executions per second, coverage.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=0
smoke_runs=2500
if [ "${1:-}" = "--seconds" ]; then
  seconds=$2
  shift 2
fi

"$root/scripts/setup.sh"
CC=clang CXX=clang++ "$root/scripts/build.sh" build-fuzz -DTSX_FUZZ=ON -DTSX_BUILD_TESTS=OFF \
  -DTSX_BUILD_DEMO=OFF -DTSX_BUILD_EXAMPLES=OFF > "$root/build-fuzz.build.log" 2>&1 \
  || { tail -40 "$root/build-fuzz.build.log"; exit 1; }

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in "$root"/fuzz/*_fuzz.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
# A smaller quarantine lets freed memory be used again before it leaves the cache (every
# fresh page costs a fault), and new blocks are not filled: about twice the runs per second.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:quarantine_size_mb=16:max_malloc_fill_size=0:malloc_context_size=8
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
passed=0
failed=0
for target in "${targets[@]}"; do
  name=${target%_fuzz}
  program="$root/build-fuzz/fuzz/$target"
  seeds="$root/fuzz/corpus/$name"
  scratch=$(mktemp -d "$( [ -w /dev/shm ] && echo /dev/shm || echo /tmp )/tsx-fuzz-run-XXXXXX")
  # A single allocation above 512 MB is a finding: the library checks sizes before it asks.
  # Leaks are not looked for (the engine keeps its tables for the life of the process), so
  # libFuzzer need not run every new input a second time to look for one.
  options=(-print_final_stats=1 -seed=1 -rss_limit_mb=2048 -malloc_limit_mb=512 -detect_leaks=0)
  # The input behind a crash outlives the scratch directory.
  mkdir -p "$root/build-fuzz/crashes"
  options+=(-artifact_prefix="$root/build-fuzz/crashes/$name-")
  [ -f "$root/fuzz/$name.dict" ] && options+=(-dict="$root/fuzz/$name.dict")
  if [ "$seconds" -gt 0 ]; then
    found="$root/build-fuzz/corpus/$name"
    mkdir -p "$found"
    options+=(-max_total_time="$seconds" "$found")
  else
    mkdir -p "$scratch/found"
    options+=(-runs="$smoke_runs" -max_total_time=20 "$scratch/found")
  fi
  if (cd "$scratch" && "$program" "${options[@]}" "$seeds" > "$scratch/output.txt" 2>&1); then
    runs=$(grep -m1 'stat::number_of_executed_units' "$scratch/output.txt" | awk '{print $2}')
    speed=$(grep -m1 'stat::average_exec_per_sec' "$scratch/output.txt" | awk '{print $2}')
    coverage=$(grep -o 'cov: [0-9]*' "$scratch/output.txt" | tail -1 | awk '{print $2}')
    printf 'fuzz %-22s %8s runs %7s exec/s  coverage %s\n' "$target" "$runs" "$speed" "$coverage"
    passed=$((passed + 1))
  else
    echo "fuzz $target: FAILED"
    tail -60 "$scratch/output.txt"
    status=1
    failed=$((failed + 1))
  fi
  rm -rf "$scratch"
done
echo "fuzz: $passed passed, $failed failed"
exit $status
