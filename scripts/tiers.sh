# The test command's two tiers and its compiler-cache state, sourced by scripts/test.sh (and by
# scripts/tiers_test.py, which checks these choices). Prints only what it is asked for.
#
# Essential stages run always: the release build with every test, the address and
# undefined-behaviour sanitizer run of every test executable but the window tests, the fuzz smoke.
# Deep stages (the sanitizer run of the window tests, valgrind memcheck, ThreadSanitizer) run where
# the process may use at least VELMIO_DEEP_CPUS processors, or when asked.

VELMIO_DEEP_CPUS=8
# A compiler cache holding at least this many files holds a build of this project (one release
# build with its tests leaves about 800: a result and a manifest per compiled batch); below it,
# every compile would miss.
VELMIO_WARM_FILES=400

# velmio_deep USABLE_CPUS FORCED: 1 where the deep stages run, else 0. FORCED is 1 for --deep;
# otherwise VELMIO_DEEP=1 turns them on and VELMIO_DEEP=0 off, and without either they follow the
# processors this process may use.
velmio_deep() {
  local cpus="$1" forced="$2"
  if [ "$forced" = 1 ]; then echo 1; return; fi
  case "${VELMIO_DEEP:-}" in
    1) echo 1; return ;;
    0) echo 0; return ;;
    "") ;;
    *) echo "VELMIO_DEEP must be 0 or 1, not '$VELMIO_DEEP'" >&2; return 2 ;;
  esac
  if [ "$cpus" -ge "$VELMIO_DEEP_CPUS" ]; then echo 1; else echo 0; fi
}

# velmio_skipped_line REASON STAGE...: the one line that names the deep stages left out, why, and
# the command that runs them; nothing when none was.
velmio_skipped_line() {
  local reason="$1"; shift
  [ $# -gt 0 ] || return 0
  local stages
  stages=$(printf '%s, ' "$@")
  echo "skipped deep stages ($reason): ${stages%, }; ./scripts/test.sh --deep runs them"
}

# velmio_cache_files: the files the compiler cache holds (0 without ccache or statistics).
velmio_cache_files() {
  local files=""
  if command -v ccache >/dev/null 2>&1; then
    files=$(ccache --print-stats 2>/dev/null | awk -F'\t' '$1 == "files_in_cache" { print $2 }')
  fi
  echo "${files:-0}"
}

# velmio_cache_state FILES: "warm" where a cache of that many files holds this project's objects,
# else "cold".
velmio_cache_state() {
  if [ "$1" -ge "$VELMIO_WARM_FILES" ]; then echo warm; else echo cold; fi
}
