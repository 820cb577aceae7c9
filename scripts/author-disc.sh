#!/usr/bin/env bash
# Authors Lumbrel's demo and test disc: a small NTSC DVD with a title menu
# (blue, two buttons) and a root menu (green, four chapter buttons) that look
# different, and one title of four ten-second chapters, each in its own colour
# with the chapter number and the running time written on it.
#
#   author-disc.sh OUTDIR
#
# leaves OUTDIR/folder/VIDEO_TS (a DVD folder), OUTDIR/lumbrel-demo.iso (a
# UDF DVD-Video image), OUTDIR/damaged (a DVD folder whose navigation files
# are broken) and OUTDIR/crashing (one changed byte in the title menu's
# navigation data, on which libdvdnav aborts while the disc opens) and
# OUTDIR/languages (no menus, one ten-second title with English audio first
# and Japanese audio second, in tones of 440 and 660 Hz) and OUTDIR/wide (a
# PAL 16:9 DVD folder whose one-second title menu leads into its title of two
# four-second chapters, blue and yellow, and ends after it) and OUTDIR/timecode
# (every frame carries its number: scripts/discs/timecode.sh) and
# OUTDIR/streams (three audio streams and two subtitle streams to choose
# from: scripts/discs/streams.sh). Does nothing when
# OUTDIR already holds a finished disc.
set -euo pipefail

out=${1:?usage: author-disc.sh OUTDIR}
# Raised whenever what this script makes changes, so old trees are remade.
version=15
if [[ "$(cat "$out/.done" 2>/dev/null)" == "$version" ]]; then exit 0; fi
# Some twenty seconds of ffmpeg and dvdauthor with nothing else to show.
echo "author-disc.sh: authoring the demo and test discs into $out (once, some 20 seconds)" >&2
source "$(dirname "${BASH_SOURCE[0]}")/discs/authoring.sh" # open_work_dir, font, ff, concat, run_dvdauthor, move_video_ts, dvd_xml, menu_into_title_xml
open_work_dir work

chapter_seconds=10
colours=(0x803030 0x306030 0x303080 0x807020)

# Title: four chapters, each a solid colour with its number and the time.
parts=()
for i in 0 1 2 3; do
  n=$((i + 1))
  ff -f lavfi -i "color=c=${colours[$i]}:s=720x480:r=30000/1001:d=$chapter_seconds" \
     -f lavfi -i "sine=frequency=$((330 + 110 * i)):sample_rate=48000:duration=$chapter_seconds" \
     -vf "drawtext=fontfile=$font:fontsize=72:fontcolor=white:x=(w-tw)/2:y=150:text='Chapter $n',drawtext=fontfile=$font:fontsize=48:fontcolor=white:x=(w-tw)/2:y=280:text='%{pts\:hms\:$((i * chapter_seconds))}'" \
     -target ntsc-dvd -b:v 2500k -aspect 4:3 "$work/chapter$n.mpg"
  parts+=("$work/chapter$n.mpg")
done
concat "$work/title.mpg" "${parts[@]}"

# A menu: a still background with a heading and button labels, and the
# subpicture that gives the buttons their highlight.
#   make_menu NAME COLOUR HEADING LABEL...
make_menu() {
  local name=$1 colour=$2 heading=$3; shift 3
  local draw="drawtext=fontfile=$font:fontsize=64:fontcolor=white:x=(w-tw)/2:y=60:text='$heading'"
  local boxes="" y=170 i=0
  for label in "$@"; do
    draw+=",drawbox=x=200:y=$y:w=320:h=56:color=white@0.25:t=fill"
    draw+=",drawtext=fontfile=$font:fontsize=36:fontcolor=white:x=(w-tw)/2:y=$((y + 10)):text='$label'"
    boxes+="<button name=\"b$i\" x0=\"196\" y0=\"$((y - 4))\" x1=\"524\" y1=\"$((y + 60))\"/>"
    y=$((y + 70)); i=$((i + 1))
  done
  ff -f lavfi -i "color=c=$colour:s=720x480:r=30000/1001:d=1" \
     -f lavfi -i "anullsrc=r=48000:cl=stereo" -t 1 \
     -vf "$draw" -target ntsc-dvd -b:v 2000k -aspect 4:3 "$work/$name-bg.mpg"
  # the highlight and select pictures: a 4-pixel outline around each
  # button on a transparent ground, drawn as an alpha expression
  local alpha="0"
  y=170
  for _ in "$@"; do
    alpha+="+between(X,196,523)*between(Y,$((y - 4)),$((y + 59)))-between(X,200,519)*between(Y,$y,$((y + 55)))"
    y=$((y + 70))
  done
  local hl="color=c=yellow:s=720x480,format=rgba,geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='255*($alpha)'"
  local sel="color=c=red:s=720x480,format=rgba,geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='255*($alpha)'"
  ff -f lavfi -i "$hl" -frames:v 1 "$work/$name-hl.png"
  ff -f lavfi -i "$sel" -frames:v 1 "$work/$name-sel.png"
  cat > "$work/$name-spu.xml" <<XML
<subpictures format="NTSC"><stream>
  <spu force="yes" start="00:00:00.00" highlight="$work/$name-hl.png" select="$work/$name-sel.png">$boxes</spu>
</stream></subpictures>
XML
  spumux -s0 -m dvd "$work/$name-spu.xml" < "$work/$name-bg.mpg" > "$work/$name.mpg" 2> "$work/$name-spumux.log" \
    || { cat "$work/$name-spumux.log" >&2; exit 1; }
}
make_menu menu-title 0x1040a0 'TITLE MENU' 'Play' 'Chapters'
make_menu menu-root 0x108040 'ROOT MENU' 'Chapter 1' 'Chapter 2' 'Chapter 3' 'Chapter 4'

chapter_marks=0
for i in 1 2 3; do chapter_marks+=",0:00:$((i * chapter_seconds))"; done

dvd_xml "$work/disc.xml" "$work/folder" <<OUTLINE
first-play jump menu 1;
menus format=ntsc aspect=4:3 audio=ja
<pgc entry="title">
  <button name="b0">jump title 1;</button>
  <button name="b1">jump titleset 1 menu;</button>
  <vob file="$work/menu-title.mpg" pause="inf"/>
</pgc>
titleset
menus format=ntsc aspect=4:3 audio=ja
<pgc entry="root">
  <button name="b0">jump title 1 chapter 1;</button>
  <button name="b1">jump title 1 chapter 2;</button>
  <button name="b2">jump title 1 chapter 3;</button>
  <button name="b3">jump title 1 chapter 4;</button>
  <vob file="$work/menu-root.mpg" pause="inf"/>
</pgc>
titles format=ntsc aspect=4:3 audio=ja
<pgc>
  <vob file="$work/title.mpg" chapters="$chapter_marks"/>
  <post>call vmgm menu 1;</post>
</pgc>
OUTLINE

run_dvdauthor NTSC "$work/disc.xml" "$work/dvdauthor.log"

# A PAL 16:9 disc: a one-second menu that leads into the title by itself, and
# the end after the title.
wide_parts=()
wide_colours=(0x204080 0x806020)
for i in 0 1; do
  ff -f lavfi -i "color=c=${wide_colours[$i]}:s=720x576:r=25:d=4" \
     -f lavfi -i "sine=frequency=$((440 + 220 * i)):sample_rate=48000:duration=4" \
     -vf "drawtext=fontfile=$font:fontsize=72:fontcolor=white:x=(w-tw)/2:y=250:text='Wide $((i + 1))'" \
     -target pal-dvd -b:v 2000k -aspect 16:9 "$work/wide$i.mpg"
  wide_parts+=("$work/wide$i.mpg")
done
ff -f lavfi -i "color=c=0x404040:s=720x576:r=25:d=1" -f lavfi -i "anullsrc=r=48000:cl=stereo" -t 1 \
   -vf "drawtext=fontfile=$font:fontsize=72:fontcolor=white:x=(w-tw)/2:y=250:text='WIDE MENU'" \
   -target pal-dvd -b:v 2000k -aspect 16:9 "$work/wide-menu.mpg"
concat "$work/wide-title.mpg" "${wide_parts[@]}"
menu_into_title_xml "$work/wide.xml" "$work/wide" "$work/wide-menu.mpg" "$work/wide-title.mpg" "0,0:00:04"
run_dvdauthor PAL "$work/wide.xml" "$work/dvdauthor-wide.log"

rm -rf "$out/damaged" "$out/crashing" "$out/lumbrel-demo.iso"
move_video_ts "$work/wide" "$out/wide"
move_video_ts "$work/folder" "$out/folder"
genisoimage -quiet -dvd-video -udf -V LUMBREL_DEMO -o "$out/lumbrel-demo.iso" "$out/folder"

# A disc whose navigation data is unreadable: the IFO files and their
# backups cut to a few bytes, as a scratched or half-copied disc leaves them.
cp -r "$out/folder" "$out/damaged"
for ifo in "$out/damaged/VIDEO_TS/"*.IFO "$out/damaged/VIDEO_TS/"*.BUP; do
  truncate -s 100 "$ifo"
done
# One byte of the title menu's program chain, as a bad copy leaves it: the
# reader still accepts the files, but libdvdnav's VM asserts on them.
cp -r "$out/folder" "$out/crashing"
crash_offset=4359
for ifo in "$out/crashing/VIDEO_TS/VIDEO_TS.IFO" "$out/crashing/VIDEO_TS/VIDEO_TS.BUP"; do
  found=$(od -An -tx1 -j "$crash_offset" -N1 "$ifo" | tr -d ' ')
  if [[ "$found" != 44 ]]; then
    echo "author-disc.sh: dvdauthor laid VIDEO_TS.IFO out differently (byte $crash_offset is $found)" >&2
    exit 1
  fi
  printf '\x23' | dd of="$ifo" bs=1 seek="$crash_offset" conv=notrunc status=none
done
# A disc that speaks two languages: which one plays is the player's choice.
ff -f lavfi -i "color=c=0x505050:s=720x480:r=30000/1001:d=$chapter_seconds" \
   -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=$chapter_seconds" \
   -f lavfi -i "sine=frequency=660:sample_rate=48000:duration=$chapter_seconds" \
   -map 0:v -map 1:a -map 2:a \
   -vf "drawtext=fontfile=$font:fontsize=64:fontcolor=white:x=(w-tw)/2:y=200:text='English / Japanese'" \
   -target ntsc-dvd -b:v 2000k -aspect 4:3 "$work/languages.mpg"
dvd_xml "$work/languages.xml" "$work/languages" <<OUTLINE
first-play jump title 1;
titleset
titles format=ntsc aspect=4:3 audio=en audio=ja
<pgc><vob file="$work/languages.mpg"/></pgc>
OUTLINE
run_dvdauthor NTSC "$work/languages.xml" "$work/languages.log"
move_video_ts "$work/languages" "$out/languages"

bash "$(dirname "${BASH_SOURCE[0]}")/discs/shapes.sh" "$out/shapes"  # the shapes of commercial discs: discs/shapes.sh
bash "$(dirname "${BASH_SOURCE[0]}")/discs/timecode.sh" "$out"
bash "$(dirname "${BASH_SOURCE[0]}")/discs/streams.sh" "$out"    # streams to choose: discs/streams.sh

echo "$version" > "$out/.done"
