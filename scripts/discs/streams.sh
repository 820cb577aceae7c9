#!/usr/bin/env bash
# A disc whose title offers streams to choose from, each told apart by the
# ear or the eye: three AC-3 audio streams of their own languages, channels
# and tones (English stereo at 440 Hz, Japanese mono at 660 Hz, French 5.1 at
# 990 Hz; ffmpeg numbers each coding's streams from 0, and a disc's streams
# are numbered across codings, so they share one),
# and two subtitle streams, each a box of its own colour in the middle of the
# picture, where the word over the picture leaves it seen, through the title
# (English red, German green). One title of 40 seconds
# on a grey ground; its title menu, a second long, sets the French audio and
# plays the title again.
#
#   streams.sh OUTDIR
#
# leaves OUTDIR/streams/VIDEO_TS.
set -euo pipefail

out=${1:?usage: streams.sh OUTDIR}
source "$(dirname "${BASH_SOURCE[0]}")/authoring.sh" # open_work_dir, font, ff, dvd_xml, run_dvdauthor, move_video_ts
open_work_dir streams

seconds=40
ff -f lavfi -i "color=c=0x505050:s=720x480:r=30000/1001:d=$seconds" \
   -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=$seconds" \
   -f lavfi -i "sine=frequency=660:sample_rate=48000:duration=$seconds" \
   -f lavfi -i "sine=frequency=990:sample_rate=48000:duration=$seconds" \
   -map 0:v -map 1:a -map 2:a -map 3:a \
   -vf "drawtext=fontfile=$font:fontsize=56:fontcolor=white:x=(w-tw)/2:y=120:text='Streams'" \
   -c:v mpeg2video -b:v 1500k -maxrate 6000k -bufsize 1835k -g 15 -aspect 4:3 \
   -c:a ac3 -b:a 192k -ac:a:0 2 -ac:a:1 1 -ac:a:2 6 \
   -f dvd "$work/streams-a.mpg"
for box in 0:red 1:green; do
  ff -f lavfi -i "color=c=${box#*:}:s=720x480,format=rgba,geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='255*between(X,260,459)*between(Y,220,279)'" \
     -frames:v 1 "$work/sub${box%%:*}.png"
  # A subpicture each second, one after the other: a stream chosen late
  # shows from its next second on.
  {
    echo '<subpictures format="NTSC"><stream>'
    for second in $(seq 0 $((seconds - 2))); do
      printf '  <spu start="00:00:%02d.00" end="00:00:%02d.00" image="%s"/>\n' "$second" $((second + 1)) "$work/sub${box%%:*}.png"
    done
    echo '</stream></subpictures>'
  } > "$work/sub${box%%:*}.xml"
done
spumux -s0 -m dvd "$work/sub0.xml" < "$work/streams-a.mpg" > "$work/streams-s.mpg" 2> "$work/spumux.log" \
  || { cat "$work/spumux.log" >&2; exit 1; }
spumux -s1 -m dvd "$work/sub1.xml" < "$work/streams-s.mpg" > "$work/streams.mpg" 2>> "$work/spumux.log" \
  || { cat "$work/spumux.log" >&2; exit 1; }
# The title menu chooses as a disc's audio menu does: it sets the French
# audio and goes back into the title, after a second of its own.
ff -f lavfi -i "color=c=0x1040a0:s=720x480:r=30000/1001:d=1" -f lavfi -i "anullsrc=r=48000:cl=stereo" -t 1 \
   -vf "drawtext=fontfile=$font:fontsize=56:fontcolor=white:x=(w-tw)/2:y=120:text='Audio French'" \
   -target ntsc-dvd -b:v 1500k -aspect 4:3 "$work/menu.mpg"
dvd_xml "$work/streams.xml" "$work/streams" <<OUTLINE
first-play jump title 1;
menus format=ntsc aspect=4:3
<pgc entry="title"><pre>audio=2;</pre><vob file="$work/menu.mpg"/><post>jump title 1;</post></pgc>
titleset
titles format=ntsc aspect=4:3 audio=en audio=ja audio=fr subpicture=en subpicture=de
<pgc><vob file="$work/streams.mpg"/></pgc>
OUTLINE
run_dvdauthor NTSC "$work/streams.xml" "$work/streams.log"
move_video_ts "$work/streams" "$out/streams"
