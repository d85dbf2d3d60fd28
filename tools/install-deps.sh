#!/usr/bin/env bash
# Installs the Debian packages that ansicomic needs, and only those that are missing. Safe to run
# again. Uses sudo when not run as root.
#   tools/install-deps.sh               all of it: building, every test, the web version, the tools
#   tools/install-deps.sh --build       what tools/package.sh needs: debian/control's
#                                       Build-Depends (with build-essential), and lintian
#   tools/install-deps.sh --test        what tools/test.sh needs: the build's and the tests'
#   tools/install-deps.sh --play        what tools/play.sh needs for the terminal player
#   tools/install-deps.sh --play-window what tools/play-window.sh needs for the window player
#   tools/install-deps.sh --web         what tools/build-web.sh needs
# debian/control is the one list of what the build needs; apt reads it there
# (apt-get build-dep ./). The lists below are what comes on top of it.
set -euo pipefail
cd "$(dirname "$0")/.."

with_build_depends=1
# The tests: GoogleTest and Google Benchmark, libvterm as the terminal that checks our output,
# a virtual X server and a real xterm, asciinema to play recordings, and the checkers of the
# installed tree (man, desktop-file-validate, appstreamcli).
test_packages=(
  ninja-build
  libgtest-dev libbenchmark-dev
  libvterm-dev ncurses-term ffmpeg
  xvfb xauth xterm xdotool imagemagick
  asciinema nlohmann-json3-dev
  man-db desktop-file-utils appstream
)
case "${1:-}" in
  --build)
    packages=(lintian)
    ;;
  --test)
    packages=("${test_packages[@]}")
    ;;
  --play)
    with_build_depends=0
    packages=(cmake ninja-build g++ pkg-config libncurses-dev scdoc)
    ;;
  --play-window)
    with_build_depends=0
    packages=(cmake ninja-build g++ pkg-config libncurses-dev libsdl2-dev libx11-dev zlib1g-dev
              libpng-dev console-data scdoc)
    ;;
  --web)
    # A native build of the build's own tools, then the WebAssembly build; python3 serves the
    # site.
    with_build_depends=0
    packages=(cmake ninja-build g++ pkg-config libncurses-dev zlib1g-dev console-data emscripten
              nodejs python3 scdoc)
    ;;
  "")
    # On top of the tests: the fuzzers and the linters (clang, shellcheck), the web version in a
    # real browser, the benchmarks' timer, and the packages' checks (lintian, piuparts).
    packages=("${test_packages[@]}"
              clang libclang-rt-14-dev clang-format-14 clang-tidy-14 shellcheck
              emscripten nodejs chromium chromium-driver python3-selenium firefox-esr
              python3-websocket
              time lintian piuparts debootstrap)
    ;;
  *)
    echo "usage: tools/install-deps.sh [--build|--test|--play|--play-window|--web]" >&2
    exit 2
    ;;
esac

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
build_depends_missing=0
if [ "$with_build_depends" = 1 ]; then
  # dpkg-checkbuilddeps (dpkg-dev) says whether debian/control's Build-Depends are all there.
  command -v dpkg-checkbuilddeps >/dev/null && dpkg-checkbuilddeps 2>/dev/null ||
    build_depends_missing=1
fi
[ ${#missing[@]} -eq 0 ] && [ "$build_depends_missing" = 0 ] && exit 0

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
apt=("${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -y -qq -o DPkg::Lock::Timeout=600)
"${apt[@]}" update
if [ "$build_depends_missing" = 1 ]; then
  echo "Installing the build dependencies of debian/control"
  "${apt[@]}" --no-install-recommends build-dep ./ >/dev/null
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  "${apt[@]}" --no-install-recommends install "${missing[@]}" >/dev/null
fi
