# What the disc scripts share; sourced.
#   open_work_dir NAME              $out made and absolute, $work a scratch folder in it, gone at exit
#   ff ARGS...                      ffmpeg, quiet unless it fails
#   concat OUT IN...                MPEG program streams one after the other
#   run_dvdauthor FORMAT XML LOG    dvdauthor on XML; its log on stderr if it fails
#   move_video_ts FROM TO           FROM/VIDEO_TS becomes TO/VIDEO_TS, anything at TO first removed
#   menu_into_title_xml XML DEST MENU TITLE CHAPTERS
#                                   the dvdauthor XML of a PAL 16:9 disc whose menu (the MPEG file
#                                   MENU) leads into its one title (TITLE, chapters at CHAPTERS) by
#                                   itself: libVLC's DVD reader asks for the disc's menu as it opens,
#                                   and waits for good on a disc that has none

open_work_dir() {
  mkdir -p "$out"
  out=$(cd "$out" && pwd)
  work=$(mktemp -d "$out/.$1.XXXXXX")
  trap 'rm -rf "$work"' EXIT
}

font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf

ff() { ffmpeg -hide_banner -loglevel error -nostdin -y "$@"; }

concat() {
  local target=$1; shift
  printf "file '%s'\n" "$@" > "$target.txt"
  ff -f concat -safe 0 -i "$target.txt" -c copy -f dvd "$target"
}

run_dvdauthor() {
  local format=$1 xml=$2 log=$3
  VIDEO_FORMAT=$format dvdauthor -x "$xml" > "$log" 2>&1 || { cat "$log" >&2; exit 1; }
}

move_video_ts() {
  local from=$1 to=$2
  rm -rf "${to:?}"
  mkdir -p "$to"
  mv "$from/VIDEO_TS" "$to/VIDEO_TS"
}

menu_into_title_xml() {
  local xml=$1 dest=$2 menu=$3 title=$4 chapters=$5
  cat > "$xml" <<XML
<dvdauthor dest="$dest" jumppad="yes">
  <vmgm>
    <fpc>jump menu 1;</fpc>
    <menus>
      <video format="pal" aspect="16:9" widescreen="nopanscan"/>
      <audio lang="ja"/>
      <pgc entry="title">
        <vob file="$menu"/>
        <post>jump title 1;</post>
      </pgc>
    </menus>
  </vmgm>
  <titleset>
    <titles>
      <video format="pal" aspect="16:9" widescreen="nopanscan"/>
      <audio lang="ja"/>
      <pgc>
        <vob file="$title" chapters="$chapters"/>
      </pgc>
    </titles>
  </titleset>
</dvdauthor>
XML
}
