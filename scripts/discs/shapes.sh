#!/usr/bin/env bash
# Test discs in the shapes commercial discs have, each small and made from
# solid colours and tones. The picture colours are those of the demo disc's
# chapters and menus, so that a test tells them apart the same way.
#
#   shapes.sh OUTDIR
#
# leaves in OUTDIR:
#   playall  a first play that jumps to title 2; titles 2, 3 and 4 chained by
#            their post commands ("Play All"), the last back to the title
#            menu; the one title set has no menus of its own, the manager a
#            title menu (Play All, Intro)
#   warning  a warning title that plays before the title menu; two title sets
#            with menus of their own; the second NTSC 16:9, its root menu a
#            still with a three-second timeout into its title of 14 chapters,
#            each spread over two cells
#   angles   a title whose second chapter is a block of two angles; three
#            audio streams (ja, en, fr) and two subtitle streams (en, de)
#   long     a 62-minute title at a low bitrate, in the CIF shape (352 x 240)
#   sizes    a title in the CIF shape between full-size menus (a title menu
#            and its set's root menu, one button each): from the title into
#            a menu libVLC makes a new video output
set -euo pipefail

out=${1:?usage: shapes.sh OUTDIR}
source "$(dirname "${BASH_SOURCE[0]}")/authoring.sh" # open_work_dir, font, ff, concat, run_dvdauthor, move_video_ts, dvd_xml
open_work_dir shapes

author() { # author NAME FORMAT: dvdauthor on $work/NAME.xml, into $out/NAME
  local name=$1 format=$2
  run_dvdauthor "$format" "$work/$name.xml" "$work/$name.log"
  move_video_ts "$work/$name" "$out/$name"
}

# A clip: a solid colour with a label and a tone.
#   clip FILE COLOUR SECONDS LABEL [ASPECT [SIZE [HZ]]]
clip() {
  local file=$1 colour=$2 seconds=$3 label=$4 aspect=${5:-4:3} size=${6:-720x480} hz=${7:-440}
  ff -f lavfi -i "color=c=$colour:s=$size:r=30000/1001:d=$seconds" \
     -f lavfi -i "sine=frequency=$hz:sample_rate=48000:duration=$seconds" \
     -vf "drawtext=fontfile=$font:fontsize=56:fontcolor=white:x=(w-tw)/2:y=h/3:text='$label',drawtext=fontfile=$font:fontsize=40:fontcolor=white:x=(w-tw)/2:y=h/2:text='%{pts\:hms}'" \
     -target ntsc-dvd -b:v 1500k -aspect "$aspect" "$file"
}

# A still menu: a background with a heading and button labels, and the
# subpicture that highlights the buttons (as the demo disc's menus).
#   menu FILE COLOUR ASPECT HEADING LABEL...
menu() {
  local file=$1 colour=$2 aspect=$3 heading=$4; shift 4
  local draw="drawtext=fontfile=$font:fontsize=64:fontcolor=white:x=(w-tw)/2:y=60:text='$heading'"
  local boxes="" alpha="0" y=170 i=0
  for label in "$@"; do
    draw+=",drawbox=x=200:y=$y:w=320:h=56:color=white@0.25:t=fill"
    draw+=",drawtext=fontfile=$font:fontsize=36:fontcolor=white:x=(w-tw)/2:y=$((y + 10)):text='$label'"
    boxes+="<button name=\"b$i\" x0=\"196\" y0=\"$((y - 4))\" x1=\"524\" y1=\"$((y + 60))\"/>"
    alpha+="+between(X,196,523)*between(Y,$((y - 4)),$((y + 59)))-between(X,200,519)*between(Y,$y,$((y + 55)))"
    y=$((y + 70)); i=$((i + 1))
  done
  ff -f lavfi -i "color=c=$colour:s=720x480:r=30000/1001:d=1" -f lavfi -i "anullsrc=r=48000:cl=stereo" -t 1 \
     -vf "$draw" -target ntsc-dvd -b:v 2000k -aspect "$aspect" "$file.bg.mpg"
  ff -f lavfi -i "color=c=yellow:s=720x480,format=rgba,geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='255*($alpha)'" \
     -frames:v 1 "$file.hl.png"
  cat > "$file.xml" <<XML
<subpictures format="NTSC"><stream>
  <spu force="yes" start="00:00:00.00" highlight="$file.hl.png" select="$file.hl.png">$boxes</spu>
</stream></subpictures>
XML
  spumux -s0 -m dvd "$file.xml" < "$file.bg.mpg" > "$file" 2> "$file.log" || { cat "$file.log" >&2; exit 1; }
}


# --- playall ---------------------------------------------------------------
menu "$work/pa-menu.mpg" 0x1040a0 4:3 'TITLE MENU' 'Play All' 'Intro'
clip "$work/pa-intro.mpg" 0x803030 4 'Intro'
clip "$work/pa-ep1.mpg" 0x306030 8 'Episode 1' 4:3 720x480 330
clip "$work/pa-ep2.mpg" 0x303080 8 'Episode 2' 4:3 720x480 550
clip "$work/pa-ep3.mpg" 0x807020 8 'Episode 3' 4:3 720x480 770
dvd_xml "$work/playall.xml" "$work/playall" <<OUTLINE
first-play jump title 2;
menus format=ntsc aspect=4:3
<pgc entry="title">
  <button name="b0">jump title 2;</button>
  <button name="b1">jump title 1;</button>
  <vob file="$work/pa-menu.mpg" pause="inf"/>
</pgc>
titleset
titles format=ntsc aspect=4:3 audio=ja
<pgc><vob file="$work/pa-intro.mpg"/><post>call vmgm menu 1;</post></pgc>
<pgc><vob file="$work/pa-ep1.mpg" chapters="0,0:00:04"/><post>jump title 3;</post></pgc>
<pgc><vob file="$work/pa-ep2.mpg" chapters="0,0:00:04"/><post>jump title 4;</post></pgc>
<pgc><vob file="$work/pa-ep3.mpg" chapters="0,0:00:04"/><post>call vmgm menu 1;</post></pgc>
OUTLINE
author playall NTSC

# --- warning ---------------------------------------------------------------
clip "$work/wa-warning.mpg" 0x803030 3 'WARNING'
menu "$work/wa-menu.mpg" 0x1040a0 4:3 'TITLE MENU' 'Chapters' 'Set 1' 'Set 2'
menu "$work/wa-root1.mpg" 0x108040 4:3 'ROOT MENU 1' 'Warning'
menu "$work/wa-root2.mpg" 0x108040 16:9 'ROOT MENU 2' 'Chapters'
clip "$work/wa-chapters.mpg" 0x306030 28 'Fourteen' 16:9
cells=""
for chapter in $(seq 0 13); do
  cells+="<cell start=\"$((chapter * 2))\" end=\"$((chapter * 2 + 1))\" chapter=\"yes\"/>"
  if ((chapter < 13)); then cells+="<cell start=\"$((chapter * 2 + 1))\" end=\"$((chapter * 2 + 2))\"/>"
  else cells+="<cell start=\"$((chapter * 2 + 1))\"/>"; fi
done
dvd_xml "$work/warning.xml" "$work/warning" <<OUTLINE
first-play jump title 1;
menus format=ntsc aspect=4:3
<pgc entry="title">
  <button name="b0">jump title 2;</button>
  <button name="b1">jump titleset 1 menu;</button>
  <button name="b2">jump titleset 2 menu;</button>
  <vob file="$work/wa-menu.mpg" pause="inf"/>
</pgc>
titleset
menus format=ntsc aspect=4:3
<pgc entry="root">
  <button name="b0">jump title 1;</button>
  <vob file="$work/wa-root1.mpg" pause="inf"/>
</pgc>
titles format=ntsc aspect=4:3 audio=ja
<pgc><vob file="$work/wa-warning.mpg"/><post>call vmgm menu 1;</post></pgc>
titleset
menus format=ntsc aspect=16:9 widescreen=nopanscan
<pgc entry="root">
  <button name="b0">jump title 1;</button>
  <vob file="$work/wa-root2.mpg" pause="3"/>
  <post>jump title 1;</post>
</pgc>
titles format=ntsc aspect=16:9 widescreen=nopanscan audio=ja
<pgc><vob file="$work/wa-chapters.mpg">$cells</vob><post>call vmgm menu 1;</post></pgc>
OUTLINE
author warning NTSC

# --- angles ----------------------------------------------------------------
# dvdauthor makes no angle blocks: the title is authored with angle 2 as a
# cell of its own after angle 1's, each of the four cells a program stream of
# its own (so that both angles' cells begin at the same time stamps, as the
# cells of an angle block do), and the navigation data is then made to say
# what a multi-angle disc says of such a block (non-seamless, not
# interleaved): the two cells an angle block, the title two angles, and the
# title's playing time that of one angle.
# Three audio streams (ja, en, fr) and two subtitle streams, each a box of its
# own colour low in the picture (en white, de black), in every cell.
for box in 0:white 1:black; do
  ff -f lavfi -i "color=c=${box#*:}:s=720x480,format=rgba,geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='255*between(X,260,459)*between(Y,380,419)'" \
     -frames:v 1 "$work/an-sub${box%%:*}.png"
  cat > "$work/an-sub${box%%:*}.xml" <<XML
<subpictures format="NTSC"><stream>
  <spu start="00:00:00.30" end="00:00:03.90" image="$work/an-sub${box%%:*}.png"/>
</stream></subpictures>
XML
done
angle_cells=(1:0x803030:'Chapter 1' a1:0x306030:'Angle 1' a2:0x807020:'Angle 2' 3:0x303080:'Chapter 3')
for cell in "${angle_cells[@]}"; do
  IFS=: read -r name colour label <<<"$cell"
  clip "$work/an-$name-v.mpg" "$colour" 4 "$label"
  ff -i "$work/an-$name-v.mpg" -f lavfi -i "sine=frequency=660:sample_rate=48000:duration=4" \
     -f lavfi -i "sine=frequency=880:sample_rate=48000:duration=4" \
     -map 0:v -map 0:a -map 1:a -map 2:a -c:v copy -c:a ac3 -b:a 96k -f dvd "$work/an-$name-a.mpg"
  spumux -s0 -m dvd "$work/an-sub0.xml" < "$work/an-$name-a.mpg" > "$work/an-$name-s.mpg" 2> "$work/an-$name.log" \
    || { cat "$work/an-$name.log" >&2; exit 1; }
  spumux -s1 -m dvd "$work/an-sub1.xml" < "$work/an-$name-s.mpg" > "$work/an-$name.mpg" 2>> "$work/an-$name.log" \
    || { cat "$work/an-$name.log" >&2; exit 1; }
done
dvd_xml "$work/angles.xml" "$work/angles" <<OUTLINE
first-play jump title 1;
titleset
titles format=ntsc aspect=4:3 audio=ja audio=en audio=fr subpicture=en subpicture=de
<pgc>
  <vob file="$work/an-1.mpg" chapters="0"/>
  <vob file="$work/an-a1.mpg" chapters="0"/>
  <vob file="$work/an-a2.mpg"/>
  <vob file="$work/an-3.mpg" chapters="0"/>
</pgc>
OUTLINE
author angles NTSC
bash "$(dirname "${BASH_SOURCE[0]}")/make-angle-block.sh" "$out/angles/VIDEO_TS" 2 2

# --- long ------------------------------------------------------------------
# A minute at 352 x 240 and a low rate, 62 times over.
ff -f lavfi -i "color=c=0x404040:s=352x240:r=30000/1001:d=60.2" \
   -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=60.2" \
   -vf "drawtext=fontfile=$font:fontsize=28:fontcolor=white:x=(w-tw)/2:y=h/3:text='Long'" \
   -target ntsc-dvd -s 352x240 -b:v 40k -maxrate 200k -g 30 -ac 1 -c:a mp2 -b:a 32k -aspect 4:3 "$work/lo-minute.mpg"
minutes=()
for _ in $(seq 62); do minutes+=("$work/lo-minute.mpg"); done
concat "$work/lo-title.mpg" "${minutes[@]}"
marks=0
for hour_minute in 0:10 0:20 0:30 0:40 0:50 1:00; do marks+=",$hour_minute:00"; done
dvd_xml "$work/long.xml" "$work/long" <<OUTLINE
first-play jump title 1;
titleset
titles format=ntsc aspect=4:3 resolution=352x240 audio=ja
<pgc><vob file="$work/lo-title.mpg" chapters="$marks"/></pgc>
OUTLINE
author long NTSC

# --- sizes -----------------------------------------------------------------
ff -f lavfi -i "color=c=0x803030:s=352x240:r=30000/1001:d=20" \
   -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=20" \
   -vf "drawtext=fontfile=$font:fontsize=28:fontcolor=white:x=(w-tw)/2:y=h/3:text='CIF'" \
   -target ntsc-dvd -s 352x240 -b:v 1000k -aspect 4:3 "$work/si-title.mpg"
menu "$work/si-menu.mpg" 0x1040a0 4:3 'TITLE MENU' 'Play'
menu "$work/si-root.mpg" 0x108040 4:3 'ROOT MENU' 'Play'
dvd_xml "$work/sizes.xml" "$work/sizes" <<OUTLINE
first-play jump title 1;
menus format=ntsc aspect=4:3
<pgc entry="title">
  <button name="b0">jump title 1;</button>
  <vob file="$work/si-menu.mpg" pause="inf"/>
</pgc>
titleset
menus format=ntsc aspect=4:3
<pgc entry="root">
  <button name="b0">jump title 1;</button>
  <vob file="$work/si-root.mpg" pause="inf"/>
</pgc>
titles format=ntsc aspect=4:3 resolution=352x240 audio=ja
<pgc><vob file="$work/si-title.mpg"/><post>call vmgm menu 1;</post></pgc>
OUTLINE
author sizes NTSC
