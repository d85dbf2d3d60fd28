#!/usr/bin/env bash
# Builds the Debian package ansicomic_VERSION_ARCH.deb with CPack and checks it with lintian.
#   tools/package.sh [BUILD_DIR]      (default build-package; the .deb is left in BUILD_DIR)
# The programs are built with Debian's own compiler and linker flags (dpkg-buildflags, so with
# hardening), installed under /usr and stripped; the package's Depends come from the shared
# libraries they really load (dpkg-shlibdeps). Exits non-zero when the build fails or lintian
# reports an error. The path of the package is the last line of the output.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
build_dir=${1:-build-package}

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
  -DANSICOMIC_BUILD_TESTS=OFF -DANSICOMIC_BUILD_BENCH=OFF >/dev/null
cmake --build "$build_dir"
rm -f "$build_dir"/ansicomic_*.deb
(cd "$build_dir" && cpack -G DEB >/dev/null)
debs=("$build_dir"/ansicomic_*_"$(dpkg --print-architecture)".deb)
[ -f "${debs[0]}" ] || { echo "package.sh: CPack made no package in $build_dir" >&2; exit 1; }
deb=${debs[0]}

echo "lintian:"
# lintian exits non-zero on errors only (its default --fail-on error).
lintian --display-level ">=pedantic" --tag-display-limit 0 "$deb"
echo "$deb"
