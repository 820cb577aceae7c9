# What the disc scripts share; sourced.
#   open_work_dir NAME              $out made and absolute, $work a scratch folder in it, gone at exit
#   ff ARGS...                      ffmpeg, quiet unless it fails
#   concat OUT IN...                MPEG program streams one after the other
#   run_dvdauthor FORMAT XML LOG    dvdauthor on XML; its log on stderr if it fails
#   move_video_ts FROM TO           FROM/VIDEO_TS becomes TO/VIDEO_TS, anything at TO first removed
#   dvd_xml XML DEST < OUTLINE      the dvdauthor XML of a disc to be made in DEST, from an outline
#                                   of a line each, in the order dvdauthor takes them:
#                                     first-play COMMANDS  what the disc does as it starts
#                                     menus ATTRIBUTES     the manager's menus; after "titleset",
#                                                          that title set's
#                                     titleset             a title set begins
#                                     titles ATTRIBUTES    its titles
#                                     <...>                XML of the part above: its program chains
#                                   ATTRIBUTES: the video's (format=pal aspect=16:9 ...), and
#                                   audio=LANG, subpicture=LANG a stream each. Jump pads (jumps
#                                   between title sets from a menu) wherever a disc has menus.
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

dvd_xml() {
  local xml=$1 dest=$2 line keyword rest word video streams jumppad="" part=manager domain=""
  local -a outline words
  mapfile -t outline
  for line in "${outline[@]}"; do
    if [[ $line == menus* ]]; then jumppad=' jumppad="yes"'; fi
  done
  {
    echo "<dvdauthor dest=\"$dest\"$jumppad>"
    echo "  <vmgm>"
    for line in "${outline[@]}"; do
      read -r keyword rest <<<"$line"
      case $keyword in
        first-play)
          echo "    <fpc>$rest</fpc>" ;;
        titleset)
          if [[ -n $domain ]]; then echo "    </$domain>"; domain=""; fi
          if [[ $part == manager ]]; then echo "  </vmgm>"; else echo "  </titleset>"; fi
          echo "  <titleset>"
          part=titleset ;;
        menus | titles)
          if [[ -n $domain ]]; then echo "    </$domain>"; fi
          domain=$keyword video="" streams=""
          read -ra words <<<"$rest"
          for word in "${words[@]}"; do
            case $word in
              audio=* | subpicture=*) streams+="      <${word%%=*} lang=\"${word#*=}\"/>"$'\n' ;;
              *) video+=" ${word%%=*}=\"${word#*=}\"" ;;
            esac
          done
          echo "    <$domain>"
          echo "      <video$video/>"
          printf '%s' "$streams" ;;
        *)
          echo "      $line" ;;
      esac
    done
    if [[ -n $domain ]]; then echo "    </$domain>"; fi
    if [[ $part == manager ]]; then echo "  </vmgm>"; else echo "  </titleset>"; fi
    echo "</dvdauthor>"
  } > "$xml"
}

menu_into_title_xml() {
  local xml=$1 dest=$2 menu=$3 title=$4 chapters=$5
  dvd_xml "$xml" "$dest" <<OUTLINE
first-play jump menu 1;
menus format=pal aspect=16:9 widescreen=nopanscan audio=ja
<pgc entry="title"><vob file="$menu"/><post>jump title 1;</post></pgc>
titleset
titles format=pal aspect=16:9 widescreen=nopanscan audio=ja
<pgc><vob file="$title" chapters="$chapters"/></pgc>
OUTLINE
}
