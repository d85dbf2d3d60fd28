#!/usr/bin/env bash
# The recorder's outputs against their budgets: for each kind of output, the median wall time of
# five runs, the file's size and the peak memory (maximum resident set, from GNU time).
#   bench/record_media.sh [BUILD_DIR]     (default build-bench, configured with the bench preset)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
runs=5
cmake --preset bench -B "$build" >/dev/null
cmake --build "$build" --target ansicomic-record >/dev/null
tool="$build/src/ansicomic-record"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# median of the numbers on standard input
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

measure() {  # measure NAME OUTPUT_FILE ARGUMENTS...
  local name=$1 output=$2
  shift 2
  local times=() peak=0
  for _ in $(seq "$runs"); do
    rm -rf "${work:?}"/*
    /usr/bin/time -f '%e %M' -o "$work/.time" "$tool" "$@"
    read -r seconds kilobytes <"$work/.time"
    times+=("$seconds")
    (( kilobytes > peak )) && peak=$kilobytes
  done
  local size
  # shellcheck disable=SC2086  # OUTPUT_FILE is paths and patterns, which the run has now made
  size=$(du -cb $output | tail -1 | cut -f1)
  printf '| %s | %s s | %.2f MB | %d MB |\n' "$name" \
    "$(printf '%s\n' "${times[@]}" | median)" "$(echo "$size / 1000000" | bc -l)" $(( peak / 1024 ))
}

echo "| output | median time ($runs runs) | size | peak memory |"
echo "|---|---:|---:|---:|"
measure "asciicast (--out)" "$work/show.cast" --out "$work/show.cast"
measure "PNG pictures (--png)" "$work/frames/*.png" --png "$work/frames"
measure "GIF (--gif)" "$work/show.gif" --gif "$work/show.gif"
measure "MP4 (--video)" "$work/show.mp4" --video "$work/show.mp4"
measure "all four in one run" "$work/show.* $work/frames/*.png" \
  --out "$work/show.cast" --png "$work/frames" --gif "$work/show.gif" --video "$work/show.mp4"
measure "asciicast, 60 s key delay" "$work/show.cast" --out "$work/show.cast" --key-delay 60000
measure "GIF and MP4, 60 s key delay" "$work/show.gif $work/show.mp4" \
  --gif "$work/show.gif" --video "$work/show.mp4" --key-delay 60000
