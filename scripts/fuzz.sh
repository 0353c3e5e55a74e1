#!/usr/bin/env bash
# Fuzzes every reader of outside data with libFuzzer (clang, address and undefined-behaviour
# sanitizers) in build/fuzz.
#   scripts/fuzz.sh [seconds]     each target for that long (default 60), growing
#                                 build/fuzz/corpus/<target> from the seeds
#   scripts/fuzz.sh --runs N      each target for N executions from the seeds alone: the smoke
#                                 run of the test command
# FUZZ_TARGETS="tiff png" picks targets. A crash leaves its input in build/fuzz/findings/ and
# makes the script fail.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
"$ROOT/scripts/install-deps.sh"

seconds=60 runs=""
if [ "${1:-}" = "--runs" ]; then runs="$2"; elif [ -n "${1:-}" ]; then seconds="$1"; fi

dir="$ROOT/build/fuzz"
CC=clang CXX=clang++ cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELMIO_FUZZ=ON -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" >/dev/null
cmake --build "$dir" -j "$JOBS"
rm -rf "$dir/seeds"
/usr/bin/python3 "$ROOT/scripts/fuzz_seeds.py" "$dir/seeds"
mkdir -p "$dir/findings"

# One input is capped at 1 s and 256 MiB. A small quarantine keeps the resident size of millions
# of runs below that cap (use-after-free is still caught within it), and memory kept rather than
# handed back to the system spares the sanitizer's own madvise calls, which stall a loaded machine.
export ASAN_OPTIONS="quarantine_size_mb=16:max_malloc_fill_size=0:allocator_release_to_os_interval_ms=-1:detect_leaks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# Largest input per target: the zlib helpers inflate up to 1032 times their input, so theirs is
# small.
max_len() { case "$1" in zlib) echo 1024 ;; config|base64) echo 16384 ;; *) echo 65536 ;; esac; }

targets=${FUZZ_TARGETS:-"base64 config packer zlib tiff png bmp clipboard clip_vector vli icc_embedded dib jpeg mqo obj psd"}
failed=()
for t in $targets; do
  args=(-max_len="$(max_len "$t")" -timeout=1 -rss_limit_mb=256 -malloc_limit_mb=256
        -artifact_prefix="$dir/findings/$t-" -print_final_stats=1)
  # The words of a format, where it has a dictionary.
  [ -f "$ROOT/fuzz/$t.dict" ] && args+=(-dict="$ROOT/fuzz/$t.dict")
  if [ -n "$runs" ]; then
    work=$(mktemp -d)
    args+=(-runs="$runs" -seed=1 "$work" "$dir/seeds/$t")
  else
    mkdir -p "$dir/corpus/$t"
    args+=(-max_total_time="$seconds" "$dir/corpus/$t" "$dir/seeds/$t")
  fi
  log="$dir/fuzz_$t.log"
  if "$dir/fuzz_$t" "${args[@]}" >"$log" 2>&1; then
    echo "fuzz_$t: $(grep -m1 -o 'stat::number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$') runs, no finding"
  else
    echo "fuzz_$t: FINDING (see $log)"; tail -n 30 "$log"; failed+=("$t")
  fi
  [ -n "$runs" ] && rm -rf "$work"
done
[ ${#failed[@]} -eq 0 ]
