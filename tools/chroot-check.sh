#!/usr/bin/env bash
# Builds, tests and packages ansicomic on a fresh minimal Debian release, then installs each
# package there alone, runs it and purges it:
#   tools/chroot-check.sh SUITE [WORK_DIR]     (SUITE: trixie, bookworm...; WORK_DIR:
#                                               build-chroot-SUITE)
# 1. A minimal system (debootstrap --variant=minbase) from the Debian archive that this machine's
#    apt uses, kept as a tarball in ~/.cache/ansicomic for a week.
# 2. In one copy of it: the source tree (without build folders), tools/test.sh --quick, then
#    tools/package.sh, each installing what it needs as a new user would.
# 3. In a second, untouched copy: tools/package-round-trip.sh --minimal on the three packages.
# Needs root, debootstrap and unshare. Each chroot gets its own /proc and /dev/pts, mounted in a
# mount namespace of its own (so they vanish with it) and unmounted before the tree is removed;
# the host's /dev is never bound into a tree, whose device nodes are debootstrap's own.
set -euo pipefail
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: tools/chroot-check.sh SUITE [WORK_DIR]" >&2
  exit 2
fi
cd "$(dirname "$0")/.."
suite=$1
work=$(realpath -m "${2:-build-chroot-$suite}")
[ "$(id -u)" -eq 0 ] || { echo "chroot-check.sh: needs root (debootstrap, chroot)" >&2; exit 1; }
for tool in debootstrap unshare; do
  command -v "$tool" >/dev/null || { echo "chroot-check.sh: needs $tool" >&2; exit 1; }
done
log() { printf '\n== %s: %s (%ds)\n' "$suite" "$1" "$SECONDS"; }

# Refuses to remove a tree that anything is mounted under, as seen from here.
remove_tree() {
  local tree=$1
  [ -e "$tree" ] || return 0
  if awk -v t="$(realpath "$tree")" '$2 == t || index($2, t "/") == 1 { found = 1 } END { exit !found }' \
       /proc/self/mounts; then
    echo "chroot-check.sh: something is mounted under $tree; not removing it" >&2
    return 1
  fi
  rm -rf --one-file-system "$tree"
}

roots=()
cleanup() {
  local tree
  for tree in "${roots[@]}"; do remove_tree "$tree" || true; done
}
trap cleanup EXIT

# A fresh minimal system in `tree`, from the cached tarball (made first if missing or old).
new_root() {
  local tree=$1 cache="${XDG_CACHE_HOME:-$HOME/.cache}/ansicomic" tarball
  tarball="$cache/$suite-minbase-$(dpkg --print-architecture).tar"
  mkdir -p "$cache"
  if [ -z "$(find "$tarball" -mtime -7 2>/dev/null)" ]; then
    local mirror
    mirror=$(tools/debian-mirror.sh)
    log "debootstrap --variant=minbase $suite from $mirror"
    local fresh="$work/debootstrap"
    roots+=("$fresh")
    remove_tree "$fresh"
    debootstrap --variant=minbase "$suite" "$fresh" "$mirror" >"$work/debootstrap.log" 2>&1 ||
      { tail -n 20 "$work/debootstrap.log"; return 1; }
    tar -C "$fresh" --numeric-owner -cf "$tarball.new" .
    mv "$tarball.new" "$tarball"
    remove_tree "$fresh"
  fi
  roots+=("$tree")
  remove_tree "$tree"
  mkdir -p "$tree"
  tar -C "$tree" --numeric-owner -xf "$tarball"
  cp /etc/resolv.conf "$tree/etc/resolv.conf"
  # Pseudo-terminals from the chroot's own devpts instance.
  rm -f "$tree/dev/ptmx"
  ln -s pts/ptmx "$tree/dev/ptmx"
}

# Runs `command` as root in the chroot `tree`, in a mount namespace of its own.
in_root() {
  local tree=$1 command=$2
  # shellcheck disable=SC2016  # the inner shell expands its own arguments
  unshare --mount --propagation private --pid --fork -- /bin/sh -c '
    tree=$1 command=$2
    mount -t proc proc "$tree/proc" &&
    mount -t devpts -o newinstance,ptmxmode=0666,mode=0620 devpts "$tree/dev/pts" || exit 1
    env -i HOME=/root TERM=dumb LANG=C.UTF-8 PATH=/usr/sbin:/usr/bin:/sbin:/bin \
      chroot "$tree" /bin/bash -euo pipefail -c "$command"
    code=$?
    umount "$tree/dev/pts" "$tree/proc"
    exit $code' in_root "$tree" "$command"
}

mkdir -p "$work"
build="$work/build-root"
new_root "$build"
log "the source tree into the chroot"
mkdir "$build/src"
tar -C . --exclude-vcs --exclude='./build*' --exclude='./obj-*' --exclude=./out --exclude=.cache \
  -cf - . | tar -C "$build/src" -xf -

log "tools/test.sh --quick"
in_root "$build" "cd /src && tools/test.sh --quick build-test" >"$work/test.log" 2>&1 ||
  { tail -n 60 "$work/test.log"; echo "chroot-check.sh: tools/test.sh --quick failed on $suite" >&2; exit 1; }
grep -E 'tests passed|Total Test time' "$work/test.log"

log "tools/package.sh"
in_root "$build" "cd /src && tools/package.sh /packages" >"$work/package.log" 2>&1 ||
  { tail -n 60 "$work/package.log"; echo "chroot-check.sh: tools/package.sh failed on $suite" >&2; exit 1; }
sed -n '/^lintian:$/,$p' "$work/package.log"
rm -rf "$work/packages"
mkdir "$work/packages"
mapfile -t debs < <(tail -n 3 "$work/package.log")
for deb in "${debs[@]}"; do cp "$build$deb" "$work/packages/"; done
remove_tree "$build"

install="$work/install-root"
new_root "$install"
log "each package installed alone on a minimal $suite, run and purged"
mkdir "$install/packages"
cp "$work/packages/"*.deb tools/package-round-trip.sh "$install/packages/"
in_root "$install" "bash /packages/package-round-trip.sh --minimal $(cd "$work/packages" &&
  for deb in "${debs[@]}"; do printf '/packages/%s ' "$(basename "$deb")"; done)" 2>&1 |
  tee "$work/round-trip.log"
remove_tree "$install"
log "passed; the packages are in $work/packages"
