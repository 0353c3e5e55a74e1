#!/usr/bin/env bash
# Runs the release tests under valgrind memcheck: the reads of uninitialised or out-of-bounds
# memory that the sanitizer build does not look for (AddressSanitizer checks neither uninitialised
# values nor, at -O1, the garbage a release build leaves in fresh pixels).
#   scripts/memcheck.sh                       every test executable
#   scripts/memcheck.sh test_kelm_fill ...    only those (CI picks the suites that fit its time)
# It builds the tests in build/memcheck with the release flags of scripts/run.sh, then runs each
# executable, split into gtest shards (GTEST_TOTAL_SHARDS / GTEST_SHARD_INDEX), JOBS shards at a
# time, with every suppression file of scripts/valgrind/ (each entry says why the read is safe).
# It prints one line per executable: its valgrind errors, failed shards, and the wall time of its
# shards summed and their CPU time (user + system), so the cost of each in CI can be read off. It
# ends non-zero when any executable reports an error or a failing test.
# Environment:
#   JOBS=n              shards run at once (default: the number of processors)
#   MEMCHECK_SHARDS=n   shards per executable (default 4; 1 runs each executable whole)
#   MEMCHECK_ORIGINS=no leaves out --track-origins (cheaper, but the reports then no
#                       longer say which allocation an uninitialised value came from)
#   VALGRIND_OPTS       further valgrind options, e.g. --gen-suppressions=all
#   MEMCHECK_BUILD=dir  the release test build to use (default build/memcheck; the test script
#                       passes its own release build)
#   SKIP_BUILD=1        runs what the build folder holds
#   MEMCHECK_LOGS=dir   where the logs go
# The tests see VELMIO_MEMCHECK=1: suites whose exhaustive tables take minutes under valgrind
# (every value of a kernel's inputs) run a smaller table there (tests/support/memcheck.h).
# Qt's regular expressions run interpreted (QT_ENABLE_REGEXP_JIT=0): the code PCRE2 compiles at
# run time has no symbols, and memcheck reports its branches on partly defined words (the file
# choosers' type filters) as reads of uninitialised memory.
# libjpeg-turbo runs its plain C code (JSIMD_FORCENONE=1): its vector colour conversion and
# upsampling read the padding of its own row buffers, which memcheck then follows into every
# decoded pixel (its documentation gives the same switch for valgrind).
# Logs (by default): build/memcheck/memcheck-logs/<executable>.<shard>.{valgrind,out,json}; the
# json holds each test's time.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
dir="${MEMCHECK_BUILD:-$ROOT/build/memcheck}"

if [ "${SKIP_BUILD:-0}" != 1 ]; then
  "$ROOT/scripts/install-deps.sh"
  cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMIO_TESTS=ON \
    -DVELMIO_BENCH=OFF >/dev/null
fi

if [ $# -gt 0 ]; then
  exes=("$@")
else
  mapfile -t exes < <(ninja -C "$dir" -t targets all | sed -n 's/^\(test_[a-z0-9_]*\): .*/\1/p' | sort -u)
fi
if [ "${SKIP_BUILD:-0}" != 1 ]; then
  cmake --build "$dir" -j "$JOBS" --target "${exes[@]}"
fi

shards="${MEMCHECK_SHARDS:-4}"
logs="${MEMCHECK_LOGS:-$dir/memcheck-logs}"
mkdir -p "$logs"
for exe in "${exes[@]}"; do rm -f "$logs/$exe".*; done
supps=()
for f in "$ROOT"/scripts/valgrind/*.supp; do
  [ -e "$f" ] && supps+=("--suppressions=$f")
done
origins=(--track-origins=yes)
[ "${MEMCHECK_ORIGINS:-yes}" = no ] && origins=()

# One shard: valgrind's log, the test output, and "wall user sys" of the run.
run_shard() {
  local exe=$1 index=$2 base="$logs/$1.$2"
  /usr/bin/time -f '%e %U %S' -o "$base.time" \
    env GTEST_TOTAL_SHARDS="$shards" GTEST_SHARD_INDEX="$index" VELMIO_MEMCHECK=1 JSIMD_FORCENONE=1 \
    QT_QPA_PLATFORM=offscreen QT_ENABLE_REGEXP_JIT=0 \
    valgrind --tool=memcheck --error-exitcode=99 "${origins[@]}" "${supps[@]}" \
    --child-silent-after-fork=yes --log-file="$base.valgrind" "$dir/$exe" --gtest_brief=1 \
    --gtest_output="json:$base.json" >"$base.out" 2>&1
}

running=0
for exe in "${exes[@]}"; do
  if [ ! -x "$dir/$exe" ]; then
    echo "no test executable $dir/$exe" >&2
    exit 2
  fi
  for ((i = 0; i < shards; i++)); do
    if [ "$running" -ge "$JOBS" ]; then
      wait -n || true
      running=$((running - 1))
    fi
    run_shard "$exe" "$i" &
    running=$((running + 1))
  done
done
wait || true

status=0
printf '%-22s %8s %8s %10s %10s\n' executable errors failed wall-s cpu-s
for exe in "${exes[@]}"; do
  errors=0 failed=0 wall=0 cpu=0
  for ((i = 0; i < shards; i++)); do
    base="$logs/$exe.$i"
    n=$(sed -n 's/.*ERROR SUMMARY: \([0-9]*\) errors.*/\1/p' "$base.valgrind" 2>/dev/null | tail -1)
    if [ -z "$n" ]; then
      failed=$((failed + 1))   # valgrind did not finish: a crash or a kill
    else
      errors=$((errors + n))
    fi
    # A shard whose tests fail, or that crashed, ends without gtest's closing "PASSED" line.
    if ! grep -q '^\[  PASSED  \]' "$base.out" || grep -q '^\[  FAILED  \]' "$base.out"; then
      failed=$((failed + 1))
    fi
    # time's last line; a non-zero exit adds a line before it.
    read -r w u s < <(tail -n 1 "$base.time" 2>/dev/null || echo 0 0 0)
    wall=$(awk -v a="$wall" -v b="${w:-0}" 'BEGIN { print a + b }')
    cpu=$(awk -v a="$cpu" -v b="${u:-0}" -v c="${s:-0}" 'BEGIN { print a + b + c }')
  done
  printf '%-22s %8d %8d %10.1f %10.1f\n' "$exe" "$errors" "$failed" "$wall" "$cpu"
  if [ "$errors" -ne 0 ] || [ "$failed" -ne 0 ]; then status=1; fi
done
[ "$status" -eq 0 ] || echo "memcheck: errors or failing tests; logs in $logs" >&2
exit "$status"
