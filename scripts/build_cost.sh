#!/usr/bin/env bash
# Prints what compiling a build costs, from its ninja log: the time of every step summed (with
# one step a core, that is the CPU time), for all of the build and for the steps of this run,
# and its five dearest files. Usage: build_cost.sh BUILD_DIR [LOG_LINES_BEFORE_THIS_RUN]
set -euo pipefail
dir="$1" before="${2:-0}"
log="$dir/.ninja_log"
[ -f "$log" ] || { echo "$(basename "$dir"): no ninja log"; exit 0; }
# ninja appends a line for every step it runs; the last line of an output is its latest cost.
awk -v before="$before" -v name="$(basename "$dir")" '
  /^#/ { next }
  { ms = $2 - $1; last[$4] = ms; if (NR > before) { run += ms; runs++ } }
  END {
    for (o in last) { total += last[o]; n++ }
    printf "%s: compile %.1f CPU-min over %d steps (this run: %.1f CPU-min over %d steps)\n",
           name, total / 60000, n, run / 60000, runs
    for (o in last) printf "%d %s\n", last[o], o | "sort -rn | head -5 | awk '"'"'{ printf \"    %5.1f s  %s\\n\", $1 / 1000, $2 }'"'"'"
  }' "$log"
