#!/usr/bin/env bash
# Builds the benchmarks in release form, runs every benchmark executable ROUNDS times in turn
# (interleaved, so that a burst of load hits all pairs alike) and ends with one summary table: a
# row per hot path of bench/goals.tsv with our time, the reference's, the median same-run ratio,
# the goal and whether it is met. Extra arguments go to every benchmark executable (for example
# --benchmark_filter=...). Within an executable each benchmark runs REPS times (default 5) in random
# order, so a pair's two sides alternate in time and a change in the machine's speed hits both;
# the ratios take the medians. The machine's load average is printed beside the table. The program's
# start-up benchmark opens real windows: without a display it runs under Xvfb.
# With --slow as the first argument it runs instead, once, the developer windows' buttons at their
# full sizes (minutes, and gigabytes of memory): they have no goals and print what they measured.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
ROUNDS="${ROUNDS:-3}"
REPS="${REPS:-5}"
dir="$ROOT/build/release"
slow=false
if [ "${1:-}" = --slow ]; then
  slow=true
  shift
fi
if [ "${SKIP_BUILD:-0}" != 1 ]; then
  "$ROOT/scripts/install-deps.sh"
  cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMIO_TESTS=OFF >/dev/null
  cmake --build "$dir" -j "$JOBS"
fi
if $slow; then
  echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) cores"
  wrap=()
  if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    wrap=(xvfb-run -a -s "-screen 0 1600x1000x24")
  fi
  "${wrap[@]}" "$dir/slow_app" "$@"
  echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
  exit 0
fi
results=$(mktemp)
trap 'rm -f "$results"' EXIT
# Colour only on a terminal (Google Benchmark colours piped output too unless told).
colour=false
[ -t 1 ] && colour=true
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for round in $(seq 1 "$ROUNDS"); do
  for b in "$dir"/bench_*; do
    [ -x "$b" ] || continue
    echo "== round $round: $(basename "$b")"
    wrap=()
    if [ "$(basename "$b")" = bench_app ] && [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
      wrap=(xvfb-run -a -s "-screen 0 1600x1000x24")
    fi
    VELMIO_BENCH_RESULTS="$results" "${wrap[@]}" "$b" --benchmark_min_time=0.05 --benchmark_repetitions="$REPS" \
      --benchmark_enable_random_interleaving=true --benchmark_color="$colour" "$@"
  done
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)
python3 "$ROOT/scripts/bench_summary.py" "$ROOT/bench/goals.tsv" "$results" \
  "load average before $load_before, after $load_after; $(nproc) cores; $ROUNDS rounds of $REPS interleaved repetitions"
