#!/usr/bin/env bash
# Installs what is missing, builds and runs the tests in two tiers, and ends with what each build
# cost to compile, what each stage cost in CPU and wall time (so growth shows at every run), the
# tier, the usable processors, the compiler cache's state and the count of tests.
#
# Essential tier, always: the whole suite built with the release flags of scripts/run.sh; every
# test executable but the window tests (VELMIO_WINDOW_TESTS, top CMakeLists.txt) built with the
# address and undefined-behaviour sanitizers and run; every fuzz target for a few thousand inputs.
# Deep tier: each header compiled on its own, the window tests under those sanitizers, the
# release tests that fit under valgrind memcheck, and the multi-threaded tests alone under
# ThreadSanitizer. It runs where this process may use at least 8 processors (affinity and CPU
# quota, as the job runner counts them), or with --deep or VELMIO_DEEP=1; VELMIO_DEEP=0 leaves it
# out. A skipped deep stage is named at the end.
#
# The compiler cache: where it already holds this project's objects (warm) the builds go through
# ccache and the test files compile without their precompiled header, which would defeat reuse
# across checkouts; where it is cold, without ccache (its lookup and store only add to a compile
# that misses anyway) and with the header. VELMIO_CCACHE=ON|OFF and VELMIO_TEST_PCH=ON|OFF decide
# instead.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
source "$ROOT/scripts/tiers.sh"
forced_deep=0
for arg in "$@"; do
  case "$arg" in
    --deep) forced_deep=1 ;;
    *) echo "usage: $0 [--deep]" >&2; exit 2 ;;
  esac
done
velmio_deep 0 "$forced_deep" >/dev/null  # an invalid VELMIO_DEEP fails here, before any build
"$ROOT/scripts/install-deps.sh"

# Line tables are enough for sanitizer reports and compile a third faster than full debug info.
# Both sanitizer builds compile their libraries at -O1: under the address and undefined-behaviour
# sanitizers a quarter less compile time than -O2 for the same test CPU time (every check stays);
# the ThreadSanitizer build's tests run a tenth longer, and races in library code are still
# reported.
SAN_FLAGS="-O1 -g1 -DNDEBUG"
TSAN_FLAGS="-O1 -g1 -DNDEBUG"
# The libraries compile in unity batches (about half the compile time of a cold build);
# VELMIO_UNITY=OFF gives one object file a source file, for quicker rebuilds of single files.
UNITY="${VELMIO_UNITY:-ON}"
# Batch sizes: the defaults suit a rebuild after an edit; a cold build (the CI sets 16 and 32)
# compiles about a tenth faster in bigger batches, at about 1.3 GB a compiler. The release stage
# keeps the libraries' default batches, as scripts/run.sh builds them: a batch decides what the
# optimiser can inline across files. Test files are not shipped and take the bigger batches there
# too.
SAN_BATCH="${VELMIO_SAN_UNITY_BATCH:-8}"
TEST_BATCH="${VELMIO_TEST_UNITY_BATCH:-16}"
# The compiler cache's state decides whether builds go through it and whether the test files use
# their precompiled header (see the top of this file).
cache_files=$(velmio_cache_files)
cache_state=$(velmio_cache_state "$cache_files")
use_ccache="${VELMIO_CCACHE:-$([ "$cache_state" = warm ] && echo ON || echo OFF)}"
TEST_PCH="${VELMIO_TEST_PCH:-$([ "$use_ccache" = ON ] && echo OFF || echo ON)}"
if [ "$use_ccache" = OFF ]; then
  export CCACHE_DISABLE=1
fi
echo "compiler cache: $cache_state ($cache_files files), ccache $use_ccache, test header $TEST_PCH"
results=$(mktemp)
costs=()

# CPU time (user + system) of all children waited for so far, from the shell's own accounting:
# `times` must run in this shell, not in a command substitution, which starts with none.
cpu_file=$(mktemp)
# The tests' files go to memory where the machine has room there (they peak at tens of MB): on a
# disk file system every file cut short and written again is flushed to the disk at its close
# (ext4 does so to protect replaced files), and the tests that cut a saved file at every byte
# spent nine tenths of their time waiting for it. VELMIO_TEST_TMPDIR chooses another folder.
test_tmp=""
if [ -n "${VELMIO_TEST_TMPDIR:-}" ]; then
  export TMPDIR="$VELMIO_TEST_TMPDIR"
elif [ -d /dev/shm ] && [ -w /dev/shm ] &&
     [ "$(df -Pk /dev/shm | awk 'NR == 2 { print $4 }')" -ge $((1024 * 1024)) ]; then
  test_tmp=$(mktemp -d /dev/shm/velmio-tests.XXXXXX)
  # As /tmp: the tests that list folders as another user read it too.
  chmod 1777 "$test_tmp"
  export TMPDIR="$test_tmp"
fi
trap 'rm -f "$results" "$cpu_file"; [ -z "$test_tmp" ] || rm -rf "$test_tmp"' EXIT
phases=()
phase_cpu=0 phase_wall=$SECONDS
phase() {  # name: closes the stage that ran since the last call
  local cpu
  times >"$cpu_file"
  cpu=$(awk 'NR == 2 { for (i = 1; i <= 2; i++) { split($i, t, /[ms]/); s += t[1] * 60 + t[2] } }
             END { printf "%.1f", s }' "$cpu_file")
  phases+=("$(awk -v n="$1" -v c="$cpu" -v p="$phase_cpu" -v w=$((SECONDS - phase_wall)) \
    'BEGIN { printf "%-12s %6.1f CPU-min %6.1f min", n, (c - p) / 60, w / 60 }')")
  phase_cpu=$cpu phase_wall=$SECONDS
}

log_lines() { [ -f "$1/.ninja_log" ] && wc -l <"$1/.ninja_log" || echo 0; }

build() {  # folder flags cmake-args... (BUILD_TARGETS: what to build, default all)
  local dir="$ROOT/build/$1" flags="$2"; shift 2
  local before
  before=$(log_lines "$dir")
  cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMIO_BENCH=OFF \
    -DVELMIO_UNITY="$UNITY" -DVELMIO_UNITY_BATCH="$SAN_BATCH" -DVELMIO_TEST_UNITY_BATCH="$TEST_BATCH" \
    -DVELMIO_TEST_PCH="$TEST_PCH" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$flags" "$@" >/dev/null
  cmake --build "$dir" -j "$JOBS" ${BUILD_TARGETS:+--target $BUILD_TARGETS}
  costs+=("$dir $before")
}

# The program as users run it: scripts/run.sh's build type and options (no sanitizers, the
# libraries at the release level), with the tests. Reads of uninitialised memory and code only
# the optimiser's instruction choices reach show here and not under the sanitizers.
build_release() {  # folder
  local dir="$ROOT/build/$1"
  local before
  before=$(log_lines "$dir")
  cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMIO_TESTS=ON \
    -DVELMIO_BENCH=OFF -DVELMIO_UNITY="$UNITY" -DVELMIO_TEST_UNITY_BATCH="$TEST_BATCH" \
    -DVELMIO_TEST_PCH="$TEST_PCH" >/dev/null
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
# Test files compile in unity batches: a file-local name repeated in one test folder would break
# the build or, as an overload or a macro, quietly change a test. Seconds, before any compile.
python3 "$ROOT/scripts/unity_names_test.py" 2>&1 | tail -n 3
python3 "$ROOT/scripts/unity_names.py"
# The program's rooms by their include lines: nothing below the program includes it, and only its
# entry includes the developer windows.
python3 "$ROOT/scripts/room_includes_test.py" 2>&1 | tail -n 3
python3 "$ROOT/scripts/room_includes.py"
# The choice of tiers and of the compiler cache.
python3 "$ROOT/scripts/tiers_test.py" 2>&1 | tail -n 3
# The benchmark summary's reading of goals (ratios, times, latency percentiles) and results.
python3 "$ROOT/scripts/bench_summary_test.py" 2>&1 | tail -n 3
phase setup

# The program as users run it first: its build also gives the count of usable processors.
build_release release-tests
cpus=$("$ROOT/build/release-tests/velmio_usable_cpus")
deep=$(velmio_deep "$cpus" "$forced_deep")
tier=$([ "$deep" = 1 ] && echo "essential and deep" || echo essential)
echo "tier: $tier ($cpus usable processors)"
phase "release build"
run_ctest release-tests
phase "release tests"

BUILD_TARGETS=velmio_essential_tests build asan "$SAN_FLAGS" -DVELMIO_SANITIZE=address,undefined
phase "asan build"
run_ctest asan -LE window
phase "asan tests"

# A smoke run of every reader's fuzz target: seconds, from the seeds alone.
before=$(log_lines "$ROOT/build/fuzz")
"$ROOT/scripts/fuzz.sh" --runs 3000
costs+=("$ROOT/build/fuzz $before")
phase "fuzz"

skipped=()
if [ "$deep" = 1 ]; then
  # Each header on its own (cmake/velmio_header_check.cmake): the unity batches hide a header that
  # leans on its includers' includes, which only a build with VELMIO_UNITY=OFF would show
  # otherwise. A few CPU-minutes; a folder of its own, as it links nothing and builds no test.
  BUILD_TARGETS=velmio_header_check build header-check "-O0" -DVELMIO_TESTS=OFF
  phase "header check"

  # The window tests in the same sanitizer build: the rest of its targets.
  build asan "$SAN_FLAGS" -DVELMIO_SANITIZE=address,undefined
  phase "asan windows build"
  run_ctest asan -L window
  phase "asan windows tests"

  # The same release build under valgrind memcheck, for the suites that fit the CI's time (a few
  # CPU-minutes together; scripts/memcheck.sh with no arguments runs every executable): the file
  # readers, filters, the stroke model, text, 3D, the window and interface helpers, diagnostics
  # and the platform layer. VELMIO_MEMCHECK_ALL=1 runs every executable here too.
  memcheck_exes=(test_kelm_format test_kelm_filter test_kelm_stroke test_kelm_text test_kelm_threed
                 test_kelm_win test_kelm_ui test_dizov_diag test_platform)
  [ "${VELMIO_MEMCHECK_ALL:-0}" = 1 ] && memcheck_exes=()
  MEMCHECK_BUILD="$ROOT/build/release-tests" SKIP_BUILD=1 "$ROOT/scripts/memcheck.sh" \
    "${memcheck_exes[@]}"
  phase "memcheck"

  # TSan refuses to start with address-space randomisation it cannot handle on newer kernels.
  export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
  CTEST_PREFIX=(setarch "$(uname -m)" -R)
  build tsan "$TSAN_FLAGS" -DVELMIO_SANITIZE=thread -DVELMIO_TESTS_THREADS_ONLY=ON
  phase "tsan build"
  run_ctest tsan -L threads
  phase "tsan tests"
else
  skipped=("each header compiled on its own"
           "the window tests under the address and undefined-behaviour sanitizers"
           "valgrind memcheck" "ThreadSanitizer")
fi

echo
for c in "${costs[@]}"; do "$ROOT/scripts/build_cost.sh" $c; done
# What each stage of this run cost: CPU time (compiler, linker and tests, all cores) and wall time.
# On an idle machine with JOBS cores a build stage takes about its CPU time divided by JOBS.
echo "stages (CPU of this run, wall):"
printf '  %s\n' "${phases[@]}"
echo "tier: $tier; $cpus usable processors; compiler cache $cache_state ($cache_files files" \
     "before the run), ccache $use_ccache"
if [ "$forced_deep" = 0 ] && [ "${VELMIO_DEEP:-}" = 0 ]; then
  reason="VELMIO_DEEP=0"
else
  reason="$cpus usable processors, fewer than $VELMIO_DEEP_CPUS"
fi
velmio_skipped_line "$reason" "${skipped[@]}"
# ctest's summaries, added up into one closing line.
sed -nE 's/.* tests passed, ([0-9]+) tests failed out of ([0-9]+).*/\1 \2/p' "$results" |
  awk '{ failed += $1; total += $2 } END { printf "ctest entries: %d passed, %d failed\n", total - failed, failed }'
