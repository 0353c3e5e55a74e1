#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the benchmarks need.
# This is the single list: the README and CI both call it. Only missing packages are installed.
set -euo pipefail

PACKAGES=(
  # toolchain
  g++ cmake ninja-build ccache pkg-config make git lld
  # fuzzing: clang with its libFuzzer runtime
  clang libclang-rt-dev
  # test and benchmark frameworks
  libgtest-dev libgmock-dev libbenchmark-dev
  # libraries the program is built on
  zlib1g-dev libpng-dev liblcms2-dev liblua5.1-0-dev libsnappy-dev libtinyxml-dev
  libboost-dev libjpeg62-turbo-dev libturbojpeg0-dev libtiff-dev
  libfreetype-dev libfontconfig-dev
  # the only fonts the text tests see (Latin, Japanese, simplified Chinese)
  fonts-dejavu-core fonts-vlgothic fonts-wqy-microhei
  qt6-base-dev libqt6opengl6-dev
  # Qt's platform headers: tests report window-system events as the platform does
  qt6-base-private-dev
  # the X protocol library: the X window type of the tool windows, the frames their window manager
  # gives the windows
  libxcb1-dev
  # headless windows and screenshots
  xvfb xauth
  # the stacking of the program's windows on the X server (xwininfo)
  x11-utils
  # window managers for the window tests (twm frames windows without saying so; openbox frames
  # and decorates them as desktop managers do), keys and clicks sent through the X server (XTest),
  # and the window-manager requests of a user (wmctrl)
  twm openbox xdotool wmctrl
  # other programs reading and offering clipboard images
  xclip
  # the release tests under memcheck (scripts/memcheck.sh)
  valgrind time
  # oracles used by the tests
  libpixman-1-dev libmypaint-dev python3 python3-pil python3-snappy python3-numpy python3-scipy python3-cairo pngcheck apngdis apngasm libtiff-tools libjpeg-turbo-progs imagemagick locales-all
  python3-psd-tools liblcms2-utils
  tzdata poppler-utils fontconfig
  # ICC profiles the colour-management tests convert between
  icc-profiles-free libgs-common
  libxml2-utils lua5.1
  # a third-party reader and writer of the OBJ files the 3D tests exchange
  assimp-utils
  # peers measured beside our kernels by the benchmarks
  libopencv-imgproc-dev libvips-dev libcairo2-dev libassimp-dev libmagickwand-dev
  # the window system plugins of the program (xcb, offscreen)
  qt6-qpa-plugins
  # Qt's own texts (file chooser, print dialog, message-box buttons) in Japanese and Chinese
  qt6-translations-l10n
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y --no-install-recommends -qq "${missing[@]}" >/dev/null
