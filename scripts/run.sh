#!/usr/bin/env bash
# Installs what is missing, builds the program in release form and opens its window. Arguments go
# to the program (a file to open). Without a display it says how to run it anyway.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
dir="$ROOT/build/release"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  cat >&2 <<'TEXT'
No display: neither DISPLAY nor WAYLAND_DISPLAY is set, so the window has nowhere to open.
Run it on a virtual display:      xvfb-run -a -s "-screen 0 1600x1000x24" ./scripts/run.sh
or with no screen at all:         QT_QPA_PLATFORM=offscreen ./scripts/run.sh
TEXT
  exit 2
fi
if [ "${SKIP_BUILD:-0}" != 1 ]; then
  "$ROOT/scripts/install-deps.sh"
  # The same configuration as scripts/bench.sh, so the two share one build folder.
  cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMIO_TESTS=OFF >/dev/null
  cmake --build "$dir" -j "$JOBS" --target velmio
fi
exec "$dir/velmio" "$@"
