#!/usr/bin/env bash
# Installs what is missing, builds the tests with the address and undefined-behaviour sanitizers
# and runs the whole suite, runs every fuzz target for a few thousand inputs, then builds the
# multi-threaded tests alone under ThreadSanitizer and runs them. Ends with what each build cost
# to compile, so growth shows at every run, and the count of tests.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
"$ROOT/scripts/install-deps.sh"

# Line tables are enough for sanitizer reports and compile a third faster than full debug info.
# The ThreadSanitizer build compiles its libraries at -O1: a tenth faster to compile, its tests
# run a tenth longer, and races in library code are still reported.
SAN_FLAGS="-O2 -g1 -DNDEBUG"
TSAN_FLAGS="-O1 -g1 -DNDEBUG"
# The libraries compile in unity batches (about half the compile time of a cold build);
# VELMIO_UNITY=OFF gives one object file a source file, for quicker rebuilds of single files.
UNITY="${VELMIO_UNITY:-ON}"
results=$(mktemp)
costs=()
trap 'rm -f "$results"' EXIT

log_lines() { [ -f "$1/.ninja_log" ] && wc -l <"$1/.ninja_log" || echo 0; }

build() {  # folder flags cmake-args...
  local dir="$ROOT/build/$1" flags="$2"; shift 2
  local before
  before=$(log_lines "$dir")
  cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMIO_BENCH=OFF \
    -DVELMIO_UNITY="$UNITY" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$flags" "$@" >/dev/null
  cmake --build "$dir" -j "$JOBS"
  costs+=("$dir $before")
}

run_ctest() {  # folder ctest-args...
  local dir="$ROOT/build/$1"; shift
  (cd "$dir" && "${CTEST_PREFIX[@]}" ctest --output-on-failure -j "$JOBS" --timeout 300 "$@") |
    tee -a "$results"
}

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
CTEST_PREFIX=()
build asan "$SAN_FLAGS" -DVELMIO_SANITIZE=address,undefined
run_ctest asan

# A smoke run of every reader's fuzz target: seconds, from the seeds alone.
before=$(log_lines "$ROOT/build/fuzz")
"$ROOT/scripts/fuzz.sh" --runs 3000
costs+=("$ROOT/build/fuzz $before")

# TSan refuses to start with address-space randomisation it cannot handle on newer kernels.
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
CTEST_PREFIX=(setarch "$(uname -m)" -R)
build tsan "$TSAN_FLAGS" -DVELMIO_SANITIZE=thread -DVELMIO_TESTS_THREADS_ONLY=ON
run_ctest tsan -L threads

echo
for c in "${costs[@]}"; do "$ROOT/scripts/build_cost.sh" $c; done
# ctest's summaries, added up into one closing line.
sed -nE 's/.* tests passed, ([0-9]+) tests failed out of ([0-9]+).*/\1 \2/p' "$results" |
  awk '{ failed += $1; total += $2 } END { printf "test suites: %d passed, %d failed\n", total - failed, failed }'
