#!/usr/bin/env bash
# Installs each built package alone as a user would, runs its programs, purges it and checks that
# nothing of it is left. It changes the machine's installed packages, so it is meant for CI
# machines and chroots; it refuses to run where an ansicomic package is installed already. Uses
# sudo when not run as root.
#   tools/package-round-trip.sh [--minimal] PACKAGE.deb...
# --minimal says that the machine is a minimal Debian system made for this run (a debootstrap
# chroot): the package lists are updated first, ansicomic may add at most 5 packages, and each
# package is purged with the dependencies that came with it.
set -euo pipefail
minimal=0
if [ "${1:-}" = --minimal ]; then
  minimal=1
  shift
fi
[ $# -ge 1 ] || { echo "usage: tools/package-round-trip.sh [--minimal] PACKAGE.deb..." >&2; exit 2; }
fail() { echo "package round trip: $*" >&2; exit 1; }
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
apt=("${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -y -qq -o DPkg::Lock::Timeout=600)
# The most packages that installing ansicomic alone may bring onto a minimal system.
terminal_package_limit=5

debs=()
for deb in "$@"; do debs+=("$(realpath "$deb")"); done
for deb in "${debs[@]}"; do
  name=$(dpkg-deb -f "$deb" Package)
  if dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q "install ok installed"; then
    fail "$name is installed on this machine already; remove it first"
  fi
done
# Where the packages put things, and what a listing of them shows of them.
folders=(/usr/games /usr/bin /usr/share/man /usr/share/applications /usr/share/metainfo
         /usr/share/icons /usr/share/doc)
traces() { find "${folders[@]}" -name "*ansicomic*" 2>/dev/null | sort; }
[ -z "$(traces)" ] || fail "files named after ansicomic are there before installing: $(traces)"
installed() { dpkg-query -W -f='${db:Status-Abbrev} ${binary:Package}\n' | awk '$1 == "ii" { print $2 }' | sort; }
work=$(mktemp -d)
# A package that this run installed is purged again however the run ends (a failed check, Ctrl-C,
# a killed CI job), so that the next run finds the machine as this one did.
current=""
clean_up() {
  if [ -n "$current" ] && dpkg-query -W -f='${Status}' "$current" 2>/dev/null | grep -q installed; then
    echo "package round trip: purging $current, which this run installed" >&2
    "${apt[@]}" purge "$current" >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap clean_up EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP
[ "$minimal" = 0 ] || "${apt[@]}" update

# Each program of a package answers --version with its name and the package's version.
check_versions() {
  local version=$1 program said
  shift
  for program in "$@"; do
    said=$("$program" --version) || fail "$program --version failed"
    [ "$said" = "$(basename "$program") $version" ] || fail "$program --version said '$said'"
    echo "  $said"
  done
}

# The terminal player in a pseudo-terminal of 80x25: the show starts on the alternate screen,
# Ctrl-C ends it with exit code 255, and the terminal is given back (main screen, cursor shown).
play_in_pty() {
  local out="$work/pty" code=0
  { sleep 3; printf '\003'; sleep 8; } |
    TERM=xterm-256color script -qefc "stty rows 25 cols 80; exec /usr/games/ansicomic" /dev/null \
      >"$out" 2>&1 || code=$?
  [ "$code" = 255 ] || fail "ansicomic in a pty exited with $code after Ctrl-C, not 255"
  grep -q $'\e\\[?1049h' "$out" || fail "ansicomic in a pty did not switch to the alternate screen"
  grep -q 'presents' "$out" || fail "ansicomic in a pty did not draw the logo page"
  local tail
  tail=$(tail -c 200 "$out")
  [[ "$tail" == *$'\e[?1049l'* && "$tail" == *$'\e[?25h'* ]] ||
    fail "ansicomic in a pty left the terminal on the alternate screen or without its cursor"
  echo "  ansicomic in an 80x25 pty: drew the logo page, Ctrl-C ended it (exit 255), terminal given back"
}

run_programs() {
  local name=$1 version=$2 last
  case "$name" in
    ansicomic)
      check_versions "$version" /usr/games/ansicomic /usr/games/ansicomic-dump
      last=$(/usr/games/ansicomic-dump --show | tail -n 1)
      [[ "$last" =~ ^exit\ 0\ at\ [0-9]+\ ms$ ]] || fail "ansicomic-dump --show ended with '$last'"
      echo "  ansicomic-dump --show: $last"
      play_in_pty
      ;;
    ansicomic-window)
      check_versions "$version" /usr/games/ansicomic-window
      ;;
    ansicomic-record)
      check_versions "$version" /usr/bin/ansicomic-record
      /usr/bin/ansicomic-record --out "$work/show.cast" --gif "$work/show.gif" ||
        fail "ansicomic-record --out --gif failed"
      head -n 1 "$work/show.cast" | grep -q '"version": *2' || fail "the recording is no asciicast v2"
      [ "$(head -c 6 "$work/show.gif")" = GIF89a ] || fail "ansicomic-record --gif wrote no GIF"
      echo "  ansicomic-record --out --gif: $(wc -l <"$work/show.cast") lines of asciicast," \
           "a GIF of $(wc -c <"$work/show.gif") bytes"
      ;;
    *) fail "no programs known for the package $name" ;;
  esac
  # Slim images tell dpkg to leave manual pages out; elsewhere man must find each page.
  local page section program
  command -v man >/dev/null || return 0
  while read -r page; do
    [ -e "$page" ] || continue
    section=${page#/usr/share/man/man}
    section=${section%%/*}
    program=$(basename "$page" ".$section.gz")
    man -w "$section" "$program" >/dev/null 2>&1 || fail "man does not find $program($section)"
    echo "  man finds $program($section)"
  done < <(dpkg -L "$name" | grep '^/usr/share/man/man./')
}

for deb in "${debs[@]}"; do
  name=$(dpkg-deb -f "$deb" Package)
  version=$(dpkg-deb -f "$deb" Version)
  installed >"$work/before"
  echo "installing $deb"
  current=$name
  "${apt[@]}" install "$deb" >/dev/null
  mapfile -t files < <(dpkg -L "$name")
  added=$(installed | comm -13 "$work/before" - | wc -l)
  echo "  $added packages installed: $name and what it brings along"
  if [ "$minimal" = 1 ] && [ "$name" = ansicomic ] && [ "$added" -gt "$terminal_package_limit" ]; then
    fail "ansicomic brought $added packages onto a minimal system, more than $terminal_package_limit"
  fi

  echo "running the programs of $name"
  run_programs "$name" "$version"

  echo "removing $name"
  if [ "$minimal" = 1 ]; then
    # The next package starts from as small a system as apt leaves: it keeps what a package of
    # before recommends, and what Debian protects from removal (systemd).
    "${apt[@]}" purge --autoremove "$name" >/dev/null
    echo "  $(installed | comm -13 "$work/before" - | wc -l) of the packages that came with it" \
         "are kept by apt"
  else
    "${apt[@]}" purge "$name" >/dev/null
  fi
  left=()
  for file in "${files[@]}"; do
    [ -e "$file" ] && [ ! -d "$file" ] && left+=("$file")
  done
  current=""
  [ ${#left[@]} -eq 0 ] || fail "left behind after removing $name: ${left[*]}"
  [ -z "$(traces)" ] || fail "left behind after removing $name: $(traces)"
  echo "  $name removed: ${#files[@]} paths installed (folders included), none left"
done
echo "package round trip passed: ${#debs[@]} packages installed, run and removed"
