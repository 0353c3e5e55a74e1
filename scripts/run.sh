#!/usr/bin/env bash
# Installs what is missing, builds the program in release form and runs it. Until the main window
# exists, "running" means the benchmarks with their summary table: every hot path beside its
# reference and its goal (scripts/bench.sh).
set -euo pipefail
exec "$(dirname "${BASH_SOURCE[0]}")/bench.sh" "$@"
