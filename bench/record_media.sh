#!/usr/bin/env bash
# The recorder's outputs against their budgets, and its GIF and video against ffmpeg making the
# same files from the same frames.
#   bench/record_media.sh [BUILD_DIR]     (default build-bench, configured with the bench preset)
#
# First, for each kind of output: the median wall time of five runs, the file's size and the
# peak memory (maximum resident set, from GNU time). Then, side by side in one run, turn about:
#   - the video: ansicomic-record --video against ffmpeg with the same x264 settings, given the
#     very frames the recorder encodes (the raster's dots in palettes, at the same times, the
#     same frames made keyframes; ansicomic_bench_video_frames writes them), doubling and
#     converting them to yuv420p itself, as the recorder does;
#   - the GIF: ansicomic-record --gif against ffmpeg's GIF of the GIF's 4:3 frames, made the
#     usual way in two passes, palettegen then paletteuse (in one pass, with split, ffmpeg holds
#     every frame until the palette is made: 6 GB).
# ffmpeg reads its frames from a file written beforehand, so its time holds none of the show's
# own work. Needs ffmpeg and ffprobe.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
runs=5
against_runs=5
gif_against_runs=3  # ffmpeg's GIF takes half a minute
cmake --preset bench -B "$build" >/dev/null
cmake --build "$build" --target ansicomic-record ansicomic_bench_video_frames >/dev/null
tool="$build/src/ansicomic-record"
frames_tool="$build/bench/ansicomic_bench_video_frames"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# median of the numbers on standard input
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
megabytes() { echo "$(du -cb "$@" | tail -1 | cut -f1) / 1000000" | bc -l; }

measure() {  # measure NAME OUTPUT_FILE ARGUMENTS...
  local name=$1 output=$2
  shift 2
  local times=() peak=0
  for _ in $(seq "$runs"); do
    rm -rf "${work:?}"/out/*
    /usr/bin/time -f '%e %M' -o "$work/.time" "$tool" "$@"
    read -r seconds kilobytes <"$work/.time"
    times+=("$seconds")
    (( kilobytes > peak )) && peak=$kilobytes
  done
  # shellcheck disable=SC2086  # $output may hold a pattern
  printf '| %s | %s s | %.2f MB | %d MB |\n' "$name" \
    "$(printf '%s\n' "${times[@]}" | median)" "$(megabytes $output)" $(( peak / 1024 ))
}

mkdir -p "$work/out"
o="$work/out"
echo "| output | median time ($runs runs) | size | peak memory |"
echo "|---|---:|---:|---:|"
measure "asciicast (--out)" "$o/show.cast" --out "$o/show.cast"
measure "PNG pictures (--png, 4:3)" "$o/frames/*.png" --png "$o/frames"
measure "GIF (--gif, 4:3)" "$o/show.gif" --gif "$o/show.gif"
measure "GIF (--gif --aspect raw)" "$o/show.gif" --gif "$o/show.gif" --aspect raw
measure "MP4 (--video)" "$o/show.mp4" --video "$o/show.mp4"
measure "all four in one run" "$o/show.* $o/frames/*.png" \
  --out "$o/show.cast" --png "$o/frames" --gif "$o/show.gif" --video "$o/show.mp4"
measure "asciicast, 60 s key delay" "$o/show.cast" --out "$o/show.cast" --key-delay 60000
measure "GIF and MP4, 60 s key delay" "$o/show.gif $o/show.mp4" \
  --gif "$o/show.gif" --video "$o/show.mp4" --key-delay 60000

# --- side by side with ffmpeg ---

"$frames_tool" --video "$work/video.nut" "$work/keyframes.txt" 2>/dev/null
"$frames_tool" --gif "$work/gif.nut" 2>/dev/null
# The recorder's x264 settings (src/record/video_sink.cpp), its colour tags and its SAR.
ffmpeg_video=(ffmpeg -v error -y -i "$work/video.nut"
  -vf "scale=1440:800:flags=neighbor:out_color_matrix=bt709:out_range=tv,format=yuv420p,setsar=20/27"
  -fps_mode passthrough -c:v libx264 -threads 4 -preset veryfast -tune animation -profile:v main
  -level 4.2 -crf 17 -x264-params chroma-qp-offset=-6 -g 1400 -forced-idr 1
  -force_key_frames "$(cat "$work/keyframes.txt")"
  -color_range tv -color_primaries bt709 -color_trc bt709 -colorspace bt709
  -chroma_sample_location center -movflags +faststart "$work/ffmpeg.mp4")
ffmpeg_gif() {
  ffmpeg -v error -y -i "$work/gif.nut" -vf palettegen "$work/palette.png" &&
    ffmpeg -v error -y -i "$work/gif.nut" -i "$work/palette.png" -fps_mode passthrough \
      -lavfi paletteuse "$work/ffmpeg.gif"
}

# Runs NAME's command once, adding its wall and CPU seconds (user + system) to NAME's lists.
declare -A walls cpus peaks
timed() {
  local name=$1
  shift
  /usr/bin/time -f '%e %U %S %M' -o "$work/.time" "$@"
  read -r wall user system kilobytes <"$work/.time"
  walls[$name]+="$wall "
  cpus[$name]+="$(echo "$user + $system" | bc -l) "
  (( kilobytes > ${peaks[$name]:-0} )) && peaks[$name]=$kilobytes
  return 0
}
median_of() { tr ' ' '\n' <<<"$1" | grep . | median; }
row() {  # row NAME FILE
  printf '| %s | %.2f s | %.2f s | %.2f MB | %d MB |\n' "$1" "$(median_of "${walls[$1]}")" \
    "$(median_of "${cpus[$1]}")" "$(megabytes "$2")" $(( ${peaks[$1]} / 1024 ))
}
ratio() { echo "$(median_of "${walls[$1]}") / $(median_of "${walls[$2]}")" | bc -l; }

for _ in $(seq "$against_runs"); do
  timed "ansicomic-record --video" "$tool" --video "$work/ours.mp4"
  timed "ffmpeg, same frames and x264 settings" "${ffmpeg_video[@]}"
done
for _ in $(seq "$gif_against_runs"); do
  timed "ansicomic-record --gif" "$tool" --gif "$work/ours.gif"
  timed "ffmpeg palettegen + paletteuse" bash -c "$(declare -f ffmpeg_gif); work=$work; ffmpeg_gif"
done

count() { ffprobe -v error -count_packets -show_entries stream=nb_read_packets -of csv=p=0 "$1"; }
keyframes() { ffprobe -v error -select_streams v -show_entries packet=flags -of csv=p=0 "$1" | grep -c K; }
psnr() {  # the two videos' pictures against each other, in dB over all frames
  ffmpeg -v info -i "$1" -i "$2" -lavfi psnr -f null - 2>&1 | grep -o 'average:[0-9.inf]*' | cut -d: -f2
}
echo
echo "| side by side (medians: video $against_runs runs, GIF $gif_against_runs) | wall | CPU | size | peak memory |"
echo "|---|---:|---:|---:|---:|"
row "ansicomic-record --video" "$work/ours.mp4"
row "ffmpeg, same frames and x264 settings" "$work/ffmpeg.mp4"
row "ansicomic-record --gif" "$work/ours.gif"
row "ffmpeg palettegen + paletteuse" "$work/ffmpeg.gif"
echo
printf 'video: ours in %.2fx the time of ffmpeg; frames %s and %s, keyframes %s and %s; ' \
  "$(ratio "ansicomic-record --video" "ffmpeg, same frames and x264 settings")" \
  "$(count "$work/ours.mp4")" "$(count "$work/ffmpeg.mp4")" \
  "$(keyframes "$work/ours.mp4")" "$(keyframes "$work/ffmpeg.mp4")"
echo "the two alike to $(psnr "$work/ours.mp4" "$work/ffmpeg.mp4") dB PSNR"
printf 'GIF: ffmpeg takes %.1fx the time of ours\n' \
  "$(ratio "ffmpeg palettegen + paletteuse" "ansicomic-record --gif")"
