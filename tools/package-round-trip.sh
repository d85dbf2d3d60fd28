#!/usr/bin/env bash
# Installs a built package as a user would, runs the installed programs, removes the package and
# checks that nothing of it is left. It changes the machine's installed packages, so it is meant
# for CI machines; it refuses to run where ansicomic is installed already. Uses sudo when not
# run as root.
#   tools/package-round-trip.sh build-package/ansicomic_VERSION_ARCH.deb
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: tools/package-round-trip.sh PACKAGE.deb" >&2; exit 2; }
deb=$(realpath "$1")
fail() { echo "package round trip: $*" >&2; exit 1; }
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
apt=("${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -y -qq -o DPkg::Lock::Timeout=600)

name=$(dpkg-deb -f "$deb" Package)
version=$(dpkg-deb -f "$deb" Version)
if dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q "install ok installed"; then
  fail "$name is installed on this machine already; remove it first"
fi
# Where the package puts things, and what a listing of them shows of it.
folders=(/usr/games /usr/bin /usr/share/man /usr/share/applications /usr/share/metainfo
         /usr/share/icons /usr/share/doc)
traces() { find "${folders[@]}" -name "*ansicomic*" 2>/dev/null | sort; }
[ -z "$(traces)" ] || fail "files named after ansicomic are there before installing: $(traces)"

echo "installing $deb"
"${apt[@]}" install "$deb" >/dev/null
mapfile -t files < <(dpkg -L "$name")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "running the installed programs"
for program in /usr/games/ansicomic /usr/games/ansicomic-window /usr/bin/ansicomic-dump \
               /usr/bin/ansicomic-record; do
  said=$("$program" --version) || fail "$program --version failed"
  [ "$said" = "$(basename "$program") $version" ] || fail "$program --version said '$said'"
  echo "  $said"
done
last=$(/usr/bin/ansicomic-dump --show | tail -n 1)
[[ "$last" =~ ^exit\ 0\ at\ [0-9]+\ ms$ ]] || fail "ansicomic-dump --show ended with '$last'"
echo "  ansicomic-dump --show: $last"
/usr/bin/ansicomic-record --out "$work/show.cast" || fail "ansicomic-record --out failed"
head -n 1 "$work/show.cast" | grep -q '"version": *2' || fail "the recording is no asciicast v2"
echo "  ansicomic-record --out: $(wc -l <"$work/show.cast") lines of asciicast"
# Slim container images tell dpkg to leave manual pages out; elsewhere man must find the page.
if [ -e /usr/share/man/man6/ansicomic.6.gz ]; then
  man -w 6 ansicomic >/dev/null 2>&1 || fail "man does not find ansicomic(6)"
  echo "  man -w 6 ansicomic: $(man -w 6 ansicomic)"
fi

echo "removing $name"
"${apt[@]}" purge "$name" >/dev/null
left=()
for file in "${files[@]}"; do
  [ -e "$file" ] && [ ! -d "$file" ] && left+=("$file")
done
[ ${#left[@]} -eq 0 ] || fail "left behind after removal: ${left[*]}"
[ -z "$(traces)" ] || fail "left behind after removal: $(traces)"
echo "package round trip passed: ${#files[@]} paths installed (folders included), none left"
