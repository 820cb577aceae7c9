#!/usr/bin/env bash
# Authors the time-code disc: a PAL 4:3 DVD folder whose every title frame
# carries its own number, so that a test can read off the screen which
# moment of the title is shown.
#
#   timecode.sh OUTDIR
#
# leaves OUTDIR/timecode/VIDEO_TS and OUTDIR/chain/VIDEO_TS. The first disc opens on a one-second title menu
# that leads into its title by itself. The title is forty seconds at 25
# frames a second, in four ten-second chapters (dark red, green, blue,
# ochre). Its title set has a root menu (grey) with four buttons, one per
# chapter, top to bottom, which the title goes to at its end.
#
# Every title frame shows, in source pixels of the 720 x 576 frame:
# - two rows of twelve cells, 60 pixels wide, the first at y 208-287 and the
#   second at y 288-367. Cell 0 is white in the first row and black in the
#   second; cells 1-11 hold the frame number in binary, most significant bit
#   first, white for 1 in the first row, and the opposite in the second
#   (frame n is shown n / 25 s into the title);
# - a white square of 32 pixels in each corner, to tell where the frame lies;
# - the time as text, for people.
# The menus carry no cells and no corners.
#
# The chain disc: three titles of three seconds in one title set without
# menus, chained by their post commands (dark red, green, ochre), the last
# back to the manager's title menu (grey, held). Title n's frames carry the
# numbers from 256 (n - 1) on, so that the picture tells the title too.
set -euo pipefail

out=${1:?usage: timecode.sh OUTDIR}
source "$(dirname "${BASH_SOURCE[0]}")/authoring.sh" # open_work_dir, font, ff, concat, run_dvdauthor, move_video_ts, dvd_xml
open_work_dir timecode


rate=25
chapter_seconds=10
chapter_frames=$((rate * chapter_seconds))
colours=(0x802020 0x206020 0x202080 0x806010)

# The frame's number as cells: a 12 x 2 picture (one pixel per cell) scaled
# up without smoothing. Luma 235 is white, 16 black.
cells() {
  local first=$1
  local bit="mod(floor((N+$first)/pow(2,11-X)),2)"
  echo "color=c=black:s=12x2:r=$rate,format=gray,geq=lum='if(eq(X,0),if(eq(Y,0),235,16),if(eq($bit,Y),16,235))',scale=720:160:flags=neighbor,format=yuv420p"
}

corners="drawbox=x=0:y=0:w=32:h=32:color=white:t=fill,drawbox=x=iw-32:y=0:w=32:h=32:color=white:t=fill"
corners+=",drawbox=x=0:y=ih-32:w=32:h=32:color=white:t=fill,drawbox=x=iw-32:y=ih-32:w=32:h=32:color=white:t=fill"

parts=()
for i in 0 1 2 3; do
  first=$((i * chapter_frames))
  ff -f lavfi -i "color=c=${colours[$i]}:s=720x576:r=$rate:d=$chapter_seconds" \
     -f lavfi -i "$(cells "$first")" \
     -f lavfi -i "sine=frequency=$((330 + 110 * i)):sample_rate=48000:duration=$chapter_seconds" \
     -filter_complex "[0:v]$corners,drawtext=fontfile=$font:fontsize=56:fontcolor=white:x=(w-tw)/2:y=420:text='%{pts\:hms\:$((i * chapter_seconds))}'[bg];[bg][1:v]overlay=0:208:shortest=1[v]" \
     -map '[v]' -map 2:a -t "$chapter_seconds" \
     -target pal-dvd -b:v 5000k -maxrate 8000k -aspect 4:3 "$work/chapter$i.mpg"
  parts+=("$work/chapter$i.mpg")
done
concat "$work/title.mpg" "${parts[@]}"

# The one-second menu that leads into the title.
ff -f lavfi -i "color=c=0x404040:s=720x576:r=$rate:d=1" -f lavfi -i "anullsrc=r=48000:cl=stereo" -t 1 \
   -vf "drawtext=fontfile=$font:fontsize=64:fontcolor=white:x=(w-tw)/2:y=250:text='TIME CODE'" \
   -target pal-dvd -b:v 2000k -aspect 4:3 "$work/intro.mpg"

# The root menu: four chapter buttons and their highlight.
draw="drawtext=fontfile=$font:fontsize=64:fontcolor=white:x=(w-tw)/2:y=60:text='CHAPTERS'"
alpha="0"
buttons=""
y=170
for n in 1 2 3 4; do
  draw+=",drawbox=x=200:y=$y:w=320:h=56:color=white@0.25:t=fill"
  draw+=",drawtext=fontfile=$font:fontsize=36:fontcolor=white:x=(w-tw)/2:y=$((y + 10)):text='Chapter $n'"
  alpha+="+between(X,196,523)*between(Y,$((y - 4)),$((y + 59)))-between(X,200,519)*between(Y,$y,$((y + 55)))"
  buttons+="<button name=\"b$n\" x0=\"196\" y0=\"$((y - 4))\" x1=\"524\" y1=\"$((y + 60))\"/>"
  y=$((y + 80))
done
ff -f lavfi -i "color=c=0x505050:s=720x576:r=$rate:d=1" -f lavfi -i "anullsrc=r=48000:cl=stereo" -t 1 \
   -vf "$draw" -target pal-dvd -b:v 2000k -aspect 4:3 "$work/root-bg.mpg"
for kind in hl:yellow sel:red; do
  ff -f lavfi -i "color=c=${kind#*:}:s=720x576,format=rgba,geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='255*($alpha)'" \
     -frames:v 1 "$work/root-${kind%%:*}.png"
done
cat > "$work/root-spu.xml" <<XML
<subpictures format="PAL"><stream>
  <spu force="yes" start="00:00:00.00" highlight="$work/root-hl.png" select="$work/root-sel.png">$buttons</spu>
</stream></subpictures>
XML
spumux -s0 -m dvd "$work/root-spu.xml" < "$work/root-bg.mpg" > "$work/root.mpg" 2> "$work/spumux.log" \
  || { cat "$work/spumux.log" >&2; exit 1; }

dvd_xml "$work/disc.xml" "$work/timecode" <<OUTLINE
first-play jump menu 1;
menus format=pal aspect=4:3 audio=ja
<pgc entry="title">
  <vob file="$work/intro.mpg"/>
  <post>jump title 1;</post>
</pgc>
titleset
menus format=pal aspect=4:3 audio=ja
<pgc entry="root">
  <button name="b1">jump title 1 chapter 1;</button>
  <button name="b2">jump title 1 chapter 2;</button>
  <button name="b3">jump title 1 chapter 3;</button>
  <button name="b4">jump title 1 chapter 4;</button>
  <vob file="$work/root.mpg" pause="inf"/>
</pgc>
titles format=pal aspect=4:3 audio=ja
<pgc>
  <vob file="$work/title.mpg" chapters="0,0:00:10,0:00:20,0:00:30"/>
  <post>call menu entry root;</post>
</pgc>
OUTLINE
run_dvdauthor PAL "$work/disc.xml" "$work/dvdauthor.log"

move_video_ts "$work/timecode" "$out/timecode"

# --- chain -------------------------------------------------------------------
chain_pgcs=""
for i in 0 1 2; do
  colour=${colours[$((i == 2 ? 3 : i))]}
  ff -f lavfi -i "color=c=$colour:s=720x576:r=$rate:d=3" \
     -f lavfi -i "$(cells $((i * 256)))" \
     -f lavfi -i "sine=frequency=$((330 + 110 * i)):sample_rate=48000:duration=3" \
     -filter_complex "[0:v]$corners,drawtext=fontfile=$font:fontsize=56:fontcolor=white:x=(w-tw)/2:y=420:text='Title $((i + 1)) %{pts\:hms}'[bg];[bg][1:v]overlay=0:208:shortest=1[v]" \
     -map '[v]' -map 2:a -t 3 -target pal-dvd -b:v 5000k -maxrate 8000k -aspect 4:3 "$work/chain$i.mpg"
  if ((i < 2)); then post="jump title $((i + 2));"; else post="call vmgm menu 1;"; fi
  chain_pgcs+="<pgc><vob file=\"$work/chain$i.mpg\"/><post>$post</post></pgc>"
done
ff -f lavfi -i "color=c=0x404040:s=720x576:r=$rate:d=1" -f lavfi -i "anullsrc=r=48000:cl=stereo" -t 1 \
   -vf "drawtext=fontfile=$font:fontsize=64:fontcolor=white:x=(w-tw)/2:y=250:text='CHAIN'" \
   -target pal-dvd -b:v 2000k -aspect 4:3 "$work/chain-menu.mpg"
cat > "$work/chain.xml" <<XML
<dvdauthor dest="$work/chain" jumppad="yes">
  <vmgm>
    <fpc>jump title 1;</fpc>
    <menus>
      <video format="pal" aspect="4:3"/>
      <pgc entry="title">
        <vob file="$work/chain-menu.mpg" pause="inf"/>
      </pgc>
    </menus>
  </vmgm>
  <titleset>
    <titles>
      <video format="pal" aspect="4:3"/>
      <audio lang="ja"/>
      $chain_pgcs
    </titles>
  </titleset>
</dvdauthor>
XML
run_dvdauthor PAL "$work/chain.xml" "$work/chain.log"
move_video_ts "$work/chain" "$out/chain"
