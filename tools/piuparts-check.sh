#!/usr/bin/env bash
# piuparts on each package, as Debian tests its archive: installed alone into a fresh minimal
# system of SUITE with its dependencies, purged, and the system compared with before (files left
# behind, changed or gone, processes still running):
#   tools/piuparts-check.sh SUITE WORK_DIR PACKAGE.deb...
# The packages are tested side by side, each in a chroot of its own unpacked from one base tarball
# that the first run makes with debootstrap (kept in ~/.cache/ansicomic for a week). Needs root and
# piuparts; the logs are WORK_DIR/NAME.log.
set -euo pipefail
if [ $# -lt 3 ]; then
  echo "usage: tools/piuparts-check.sh SUITE WORK_DIR PACKAGE.deb..." >&2
  exit 2
fi
cd "$(dirname "$0")/.."
suite=$1
work=$(realpath -m "$2")
shift 2
[ "$(id -u)" -eq 0 ] || { echo "piuparts-check.sh: needs root" >&2; exit 1; }
command -v piuparts >/dev/null || { echo "piuparts-check.sh: needs piuparts" >&2; exit 1; }
debs=()
for deb in "$@"; do debs+=("$(realpath "$deb")"); done
mkdir -p "$work"
mirror=$(tools/debian-mirror.sh)
cache="${XDG_CACHE_HOME:-$HOME/.cache}/ansicomic"
base="$cache/$suite-piuparts-$(dpkg --print-architecture).tgz"
mkdir -p "$cache"
# piuparts makes its chroots under --tmpdir and removes them itself, unmounting what it mounted.
options=(-d "$suite" -m "$mirror" --tmpdir "$work" --no-upgrade-test)

# Tests the package file $1 with piuparts, the options after it first.
run() {
  local deb=$1 name
  shift
  name=$(dpkg-deb -f "$deb" Package)
  if piuparts "${options[@]}" "$@" "$deb" >"$work/$name.log" 2>&1; then
    echo "piuparts: $name: $(grep -m 1 -o 'PASS: .*' "$work/$name.log")"
  else
    tail -n 40 "$work/$name.log"
    echo "piuparts: $name failed (log $work/$name.log)"
    return 1
  fi
}

first=0
if [ -z "$(find "$base" -mtime -7 2>/dev/null)" ]; then
  # The first package makes the base tarball that the others start from.
  run "${debs[0]}" --save "$base.new" || exit 1
  mv "$base.new" "$base"
  first=1
fi
pids=()
for deb in "${debs[@]:$first}"; do
  run "$deb" --basetgz "$base" &
  pids+=($!)
done
failed=0
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
exit "$failed"
