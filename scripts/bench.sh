#!/usr/bin/env bash
# Builds the benchmarks in release form, runs every benchmark that bench/goals.tsv names (a row's
# benchmark and its reference; the others have no goal and are left out) ROUNDS times in turn
# (interleaved, so that a burst of load hits all pairs alike) and ends with one summary table: a
# row per hot path with our time, the reference's, the median same-run ratio, its range over the
# rounds, the goal and whether it is met, then the count met per area and the rows not met. An
# area is the benchmark executable a row's benchmark lives in, without "bench_" (kelm_pixel,
# dizov_brush, app); --area NAME (or --area=NAME) runs only the areas called NAME or ending in _NAME
# (--area brush).
# Extra arguments go to every benchmark executable; a --benchmark_filter=... among them replaces
# the goals' selection. Within an executable each benchmark runs REPS times (default 5) in random
# order, so a pair's two sides alternate in time and a change in the machine's speed hits both;
# the ratios take the medians; a repetition lasts at least MIN_TIME seconds (default 0.03), which
# is most of a round's time for the hundreds of short kernels. Each round ends with the time each
# executable took. The machine's load average is printed beside the table. The program's
# start-up benchmark opens real windows: without a display it runs under Xvfb.
# With --slow as the first argument it runs instead, once, the developer windows' buttons at their
# full sizes (minutes, and gigabytes of memory): they have no goals and print what they measured.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
ROUNDS="${ROUNDS:-3}"
REPS="${REPS:-5}"
MIN_TIME="${MIN_TIME:-0.03}"
dir="$ROOT/build/release"
slow=false
if [ "${1:-}" = --slow ]; then
  slow=true
  shift
fi
area=()
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --area)
      name="${2:-}"
      shift $(($# >= 2 ? 2 : 1))
      ;;
    --area=*)
      name="${1#--area=}"
      shift
      ;;
    *)
      args+=("$1")
      shift
      continue
      ;;
  esac
  if [ -z "$name" ]; then
    echo "bench.sh: --area needs a name (--area NAME or --area=NAME)" >&2
    exit 2
  fi
  area=(--area "$name")
done
set -- "${args[@]+"${args[@]}"}"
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
work=$(mktemp -d)
trap 'rm -rf "$results" "$work"' EXIT
# Colour only on a terminal (Google Benchmark colours piped output too unless told).
colour=false
[ -t 1 ] && colour=true
# A filter among the arguments replaces the goals' selection.
own_filter=false
for a in "$@"; do
  case "$a" in --benchmark_filter=*) own_filter=true ;; esac
done
# Sets wrap to what runs an executable: the start-up benchmark needs a display.
display_wrap() {
  wrap=()
  if [ "$(basename "$1")" = bench_app ] && [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    wrap=(xvfb-run -a -s "-screen 0 1600x1000x24")
  fi
}
: >"$work/areas"
: >"$work/failed"
# Each executable's selection, once: the goal rows' benchmarks it holds.
benches=()
for b in "$dir"/bench_*; do
  [ -x "$b" ] || continue
  name=$(basename "$b")
  display_wrap "$b"
  "${wrap[@]+"${wrap[@]}"}" "$b" --benchmark_list_tests >"$work/$name.list"
  filter=$(python3 "$ROOT/scripts/bench_select.py" "$ROOT/bench/goals.tsv" "$name" "$work/$name.list" \
    "$work/areas" "${area[@]+"${area[@]}"}")
  if $own_filter; then
    # The caller's filter decides; an area still picks the executables.
    [ -n "$filter" ] || [ ${#area[@]} -eq 0 ] || continue
    filter=.
  fi
  [ -n "$filter" ] || continue
  printf '%s' "$filter" >"$work/$name.filter"
  benches+=("$b")
done
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for round in $(seq 1 "$ROUNDS"); do
  : >"$work/times"
  for b in "${benches[@]}"; do
    name=$(basename "$b")
    echo "== round $round: $name"
    display_wrap "$b"
    start=$(date +%s.%N)
    # An executable that fails (a benchmark's repetition that stopped early makes Google Benchmark
    # abort) loses its own rows, not the run's: it is named at the end.
    code=0
    VELMIO_BENCH_RESULTS="$results" "${wrap[@]+"${wrap[@]}"}" "$b" --benchmark_filter="$(cat "$work/$name.filter")" \
      --benchmark_min_time="$MIN_TIME" --benchmark_repetitions="$REPS" \
      --benchmark_enable_random_interleaving=true --benchmark_color="$colour" "$@" || code=$?
    echo "$name $(date +%s.%N) $start" >>"$work/times"
    [ "$code" = 0 ] || echo "round $round: $name ended with code $code" >>"$work/failed"
  done
  echo "== round $round: seconds per executable"
  awk '{ t = $2 - $3; s += t; printf "  %-22s %8.1f\n", $1, t } END { printf "  %-22s %8.1f\n", "all", s }' \
    "$work/times" | sort -k2 -n -r
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)
status=0
if [ -s "$work/failed" ]; then
  cat "$work/failed"
  status=1
fi
python3 "$ROOT/scripts/bench_summary.py" "$ROOT/bench/goals.tsv" "$results" \
  "load average before $load_before, after $load_after; $(nproc) cores; $ROUNDS rounds of $REPS interleaved repetitions" \
  "$work/areas"
exit "$status"
