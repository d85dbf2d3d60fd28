#!/usr/bin/env bash
# The installed tree of a build: where every file goes with DESTDIR and with --prefix, that the
# programs, the manual pages and the AppStream file give the version and day of debian/changelog,
# that the manual pages render without warnings and document every option the programs' --help
# lists, that the desktop entry and the AppStream file validate, and that each icon has its size.
#   tests/install_test.sh BUILD_DIR WITH_WINDOW(0|1) WITH_RECORD(0|1)
set -uo pipefail
build=$1 with_window=$2 with_record=$3
changelog="$(dirname "$0")/../debian/changelog"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

sizes=(16 22 24 32 48 64 128 256)
expected=(games/ansicomic games/ansicomic-dump share/man/man6/ansicomic.6.gz
          share/man/man1/ansicomic-dump.1.gz)
if [ "$with_window" = 1 ]; then
  expected+=(games/ansicomic-window share/man/man6/ansicomic-window.6.gz
             share/applications/ansicomic-window.desktop
             share/metainfo/io.github.ansicomic.ansicomic.metainfo.xml)
  for size in "${sizes[@]}"; do expected+=("share/icons/hicolor/${size}x${size}/apps/ansicomic.png"); done
fi
if [ "$with_record" = 1 ]; then
  expected+=(bin/ansicomic-record share/man/man1/ansicomic-record.1.gz)
fi
expected_list=$(printf '%s\n' "${expected[@]}" | sort)

# Both ways of choosing where to install give the same tree under the prefix.
DESTDIR="$work/staged" cmake --install "$build" --prefix /usr >/dev/null || fail "install with DESTDIR"
cmake --install "$build" --prefix "$work/prefix" >/dev/null || fail "install with --prefix"
for root in "$work/staged/usr" "$work/prefix"; do
  found=$(cd "$root" && find . -type f | sed 's|^\./||' | sort)
  if [ "$found" != "$expected_list" ]; then
    fail "installed under $root:"
    diff <(echo "$expected_list") <(echo "$found")
  fi
done
root="$work/prefix"

# The release as dpkg reads debian/changelog, which the build takes its version from.
version=$(dpkg-parsechangelog -l "$changelog" -S Version)
day=$(date -u -d "$(dpkg-parsechangelog -l "$changelog" -S Date)" +%Y-%m-%d)
if [ -z "$version" ] || [ -z "$day" ]; then fail "dpkg-parsechangelog does not read $changelog"; fi

# The programs run from where they were installed, and give that version.
for program in games/ansicomic games/ansicomic-window games/ansicomic-dump bin/ansicomic-record; do
  [ -x "$root/$program" ] || continue
  said=$("$root/$program" --version)
  [ "$said" = "$(basename "$program") $version" ] ||
    fail "$program --version says '$said'; debian/changelog has $version"
done
for page in "$root"/share/man/man*/*.gz; do
  header=$(zcat "$page" | grep -m 1 '^\.TH')
  [[ "$header" == *"\"$day\" \"ansicomic $version\""* ]] ||
    fail "$(basename "$page") is headed '$header', not of ansicomic $version on $day"
done

# Every manual page renders cleanly and names every option that its program's --help lists.
for page in "$root"/share/man/man*/*.gz; do
  warnings=$(man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$(basename "$page") renders with warnings: $warnings"
  program=$(basename "$page" | sed 's/\.[0-9]\.gz$//')
  binary=
  for candidate in "$root/games/$program" "$root/bin/$program"; do
    if [ -e "$candidate" ]; then binary=$candidate; break; fi
  done
  text=$(MANWIDTH=1000 man -l "$page" 2>/dev/null)
  for option in $("$binary" --help | grep -oE -- '--[a-z0-9][a-z0-9-]*' | sort -u); do
    grep -qF -- "$option" <<<"$text" || fail "$(basename "$page") does not document $option"
  done
done

if [ "$with_window" = 1 ]; then
  desktop-file-validate "$root/share/applications/ansicomic-window.desktop" ||
    fail "desktop-file-validate"
  # The project has no web site yet, which AppStream 1.0 warns of; nothing else may be found.
  validate=(appstreamcli validate --no-net --pedantic)
  [[ "$(appstreamcli --version)" =~ version:\ 0\. ]] ||
    validate+=(--override=url-homepage-missing=info)
  validate+=("$root"/share/metainfo/*.metainfo.xml)
  "${validate[@]}" >/dev/null || fail "appstreamcli validate: $("${validate[@]}")"
  metainfo=$(cat "$root"/share/metainfo/*.metainfo.xml)
  [[ "$metainfo" == *"<release version=\"$version\" date=\"$day\"/>"* ]] ||
    fail "the AppStream file's release is not $version of $day"
  # A PNG's width and height are the two big-endian words after its IHDR tag.
  for size in "${sizes[@]}"; do
    icon="$root/share/icons/hicolor/${size}x${size}/apps/ansicomic.png"
    read -r w1 w2 w3 w4 h1 h2 h3 h4 < <(od -An -tu1 -j16 -N8 "$icon")
    width=$(( (w1 << 24) | (w2 << 16) | (w3 << 8) | w4 ))
    height=$(( (h1 << 24) | (h2 << 16) | (h3 << 8) | h4 ))
    [ "$(head -c 8 "$icon" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] || fail "$icon is no PNG"
    if [ "$width" != "$size" ] || [ "$height" != "$size" ]; then fail "$icon is ${width}x${height}"; fi
  done
fi

[ "$failures" -eq 0 ] && echo "installed tree as expected" || exit 1
