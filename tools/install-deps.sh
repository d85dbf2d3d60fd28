#!/usr/bin/env bash
# Installs the Debian packages that building, testing and playing ansicomic need, and only those
# that are missing. Safe to run again. Uses sudo when not run as root.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang pkg-config
  libgtest-dev libbenchmark-dev
  libvterm-dev libncurses-dev ncurses-term
  libsdl2-dev libx11-dev zlib1g-dev libpng-dev console-data
  libgif-dev libavformat-dev libavcodec-dev libavutil-dev ffmpeg
  xvfb xauth time xterm xdotool imagemagick
  asciinema nlohmann-json3-dev
  libclang-rt-14-dev
  clang-format-14 clang-tidy-14
  emscripten nodejs chromium chromium-driver python3-selenium
  scdoc man-db desktop-file-utils appstream
  dpkg-dev file lintian
)
if [ "${1:-}" = "--play" ]; then
  packages=(cmake ninja-build g++ pkg-config libncurses-dev scdoc)
elif [ "${1:-}" = "--play-window" ]; then
  packages=(cmake ninja-build g++ pkg-config libncurses-dev libsdl2-dev libx11-dev zlib1g-dev
            libpng-dev console-data scdoc)
elif [ "${1:-}" = "--web" ]; then
  # A native build of the build's own tools, then the WebAssembly build; python3 serves the site.
  packages=(cmake ninja-build g++ pkg-config libncurses-dev zlib1g-dev console-data emscripten
            nodejs python3 scdoc)
fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
