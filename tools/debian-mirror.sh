#!/usr/bin/env bash
# Prints the Debian archive that this machine's apt uses (from its deb822 .sources or one-line
# .list files), or Debian's own (http://deb.debian.org/debian) where none is found: where
# tools/chroot-check.sh and tools/piuparts-check.sh take a new Debian system from.
set -uo pipefail
uri=$( (grep -hE '^URIs:' /etc/apt/sources.list.d/*.sources 2>/dev/null | awk '{ print $2 }'
        grep -hE '^deb ' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
          awk '{ for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { print $i; break } }') |
       grep -E '/debian/?$' | head -n 1)
echo "${uri:-http://deb.debian.org/debian}"
