#!/usr/bin/env bash
# Installs what is missing, builds the tests with the address and undefined-behaviour sanitizers,
# runs the whole suite, then runs the multi-threaded tests again under ThreadSanitizer.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
"$ROOT/scripts/install-deps.sh"

# Line tables are enough for sanitizer reports and compile a third faster than full debug info.
SAN_FLAGS="-O2 -g1 -DNDEBUG"

build_and_test() {  # folder sanitizers ctest-args...
  local dir="$ROOT/build/$1" san="$2"; shift 2
  cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVELMIO_SANITIZE="$san" -DVELMIO_BENCH=OFF -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$SAN_FLAGS" >/dev/null
  cmake --build "$dir" -j "$JOBS"
  (cd "$dir" && ctest --output-on-failure -j "$JOBS" --timeout 300 "$@")
}

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
build_and_test asan "address,undefined"

# TSan refuses to start with address-space randomisation it cannot handle on newer kernels.
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
tsan_run() { setarch "$(uname -m)" -R "$@"; }
dir="$ROOT/build/tsan"
cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELMIO_SANITIZE=thread -DVELMIO_BENCH=OFF -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$SAN_FLAGS" >/dev/null
cmake --build "$dir" -j "$JOBS"
(cd "$dir" && tsan_run ctest --output-on-failure -j "$JOBS" --timeout 300 -L threads)
