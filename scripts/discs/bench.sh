#!/usr/bin/env bash
# Authors the benchmark's disc: a PAL 16:9 DVD folder whose one-second grey
# menu leads into its title by itself, a title of six ten-second chapters at
# 6 Mbit/s (60 s), each chapter a solid colour of its own under a light
# moving grain (so that the encoder spends the bit rate a film would) with a
# white square near the lower right corner. The colour tells the chapter on
# the screen; the square tells a picture scaled to its window from one shown
# uncut or cropped.
#
#   bench.sh OUTDIR [KBITS]   leaves OUTDIR/VIDEO_TS; does nothing when it is there.
#                             KBITS: the title's video rate instead of 6000 (the
#                             bench's low-rate disc is 1500: a chapter skip waits
#                             longer for its first picture on such a disc)
#
# The colours, menu first, as bench/run-bench.sh reads them off the screen:
#   BENCH_MENU_COLOUR, BENCH_CHAPTER_COLOURS (printed with --colours).
set -euo pipefail

menu_colour=606060
chapter_colours=(c02020 20b020 2020c0 c0c020 c020c0 20c0c0)
if [[ "${1:-}" == "--colours" ]]; then
  echo "$menu_colour ${chapter_colours[*]}"
  exit 0
fi

out=${1:?usage: bench.sh OUTDIR [KBITS] | --colours}
kbits=${2:-6000}
# Raised whenever what this script makes changes, so old trees are remade.
version=1
if [[ $kbits != 6000 ]]; then version="$version at $kbits"; fi
if [[ "$(cat "$out/.done" 2>/dev/null)" == "$version" ]]; then exit 0; fi
source "$(dirname "${BASH_SOURCE[0]}")/authoring.sh" # open_work_dir, font, ff, concat, run_dvdauthor, move_video_ts, menu_into_title_xml
open_work_dir work

chapter_seconds=10
# The square: 80 % to 95 % of the frame across and down.
square="drawbox=x=iw*0.80:y=ih*0.80:w=iw*0.15:h=ih*0.15:color=white:t=fill"
rate=(-b:v 6000k -minrate 5500k -maxrate 7000k -bufsize 1835k)
if [[ $kbits != 6000 ]]; then rate=(-b:v "${kbits}k"); fi

parts=()
for i in "${!chapter_colours[@]}"; do
  ff -f lavfi -i "color=c=0x${chapter_colours[$i]}:s=720x576:r=25:d=$chapter_seconds" \
     -f lavfi -i "sine=frequency=$((330 + 110 * i)):sample_rate=48000:duration=$chapter_seconds" \
     -vf "$square,noise=alls=14:allf=t+u" \
     -target pal-dvd "${rate[@]}" -aspect 16:9 "$work/chapter$i.mpg"
  parts+=("$work/chapter$i.mpg")
done
concat "$work/title.mpg" "${parts[@]}"
ff -f lavfi -i "color=c=0x$menu_colour:s=720x576:r=25:d=1" -f lavfi -i "anullsrc=r=48000:cl=stereo" -t 1 \
   -target pal-dvd -b:v 2000k -aspect 16:9 "$work/menu.mpg"

marks=0
for ((i = 1; i < ${#chapter_colours[@]}; i++)); do marks+=",0:00:$((i * chapter_seconds))"; done
menu_into_title_xml "$work/disc.xml" "$work/disc" "$work/menu.mpg" "$work/title.mpg" "$marks"
run_dvdauthor PAL "$work/disc.xml" "$work/dvdauthor.log"
rm -rf "$out/VIDEO_TS"
mv "$work/disc/VIDEO_TS" "$out/VIDEO_TS"
echo "$version" > "$out/.done"
