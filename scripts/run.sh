#!/usr/bin/env bash
# Installs what is missing, builds the program in release form and runs it. Until the main window
# exists, "running" means the benchmark summary: every hot path beside its reference.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
"$ROOT/scripts/install-deps.sh"
dir="$ROOT/build/release"
cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMIO_TESTS=OFF >/dev/null
cmake --build "$dir" -j "$JOBS"
for b in "$dir"/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_min_time=0.2 "$@"
done
