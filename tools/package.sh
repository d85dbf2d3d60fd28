#!/usr/bin/env bash
# Builds the Debian packages from debian/ and checks them with lintian:
#   tools/package.sh [OUT_DIR]      (default build-package)
# First installs the build dependencies that are missing (debian/control's Build-Depends, with
# build-essential and lintian). Then copies the source tree without its build folders and version
# control into OUT_DIR/ansicomic-VERSION, where dpkg-buildpackage makes the source package and the
# three binary packages ansicomic, ansicomic-window and ansicomic-record; they land in OUT_DIR.
# lintian checks them all, and a warning or an error fails the run. The paths of the three .debs
# are the last lines of the output, one per line. Works as root without sudo, and without git.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$(realpath -m "${1:-build-package}")
tools/install-deps.sh --build

version=$(dpkg-parsechangelog -S Version)
arch=$(dpkg --print-architecture)
tree="$out/ansicomic-$version"
mkdir -p "$out"
rm -rf --one-file-system "$tree"
rm -f "$out"/ansicomic*_"$version"*
mkdir "$tree"
# The build folders that tools/ and the README make, and OUT_DIR itself where it is inside.
excludes=(--exclude-vcs --exclude='./build*' --exclude='./obj-*' --exclude=./out --exclude=.cache)
case "$out/" in
  "$root"/*) excludes+=(--exclude="./${out#"$root"/}") ;;
esac
tar -C "$root" "${excludes[@]}" -cf - . | tar -C "$tree" -xf -

# No debug symbol packages: these three are what users install. The build time of every file in
# them is the changelog's (SOURCE_DATE_EPOCH, which dpkg-buildpackage sets from it).
(cd "$tree" && DEB_BUILD_OPTIONS="noautodbgsym ${DEB_BUILD_OPTIONS:-}" dpkg-buildpackage -us -uc)
rm -rf --one-file-system "$tree"

echo "lintian:"
# Every tag shown, pedantic and experimental ones too; root is warned against for no reason here.
lintian --fail-on error,warning --display-level ">=pedantic" -E --tag-display-limit 0 \
  "$out/ansicomic_${version}_$arch.changes" 2>&1 | { grep -v '^running with root privileges' || true; }
debs=()
for package in ansicomic ansicomic-window ansicomic-record; do
  deb="$out/${package}_${version}_$arch.deb"
  [ -f "$deb" ] || { echo "package.sh: dpkg-buildpackage made no $deb" >&2; exit 1; }
  debs+=("$deb")
done
printf '%s\n' "${debs[@]}"
