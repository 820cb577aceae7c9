# What the disc scripts share; sourced.
#   open_work_dir NAME              $out made and absolute, $work a scratch folder in it, gone at exit
#   ff ARGS...                      ffmpeg, quiet unless it fails
#   concat OUT IN...                MPEG program streams one after the other
#   run_dvdauthor FORMAT XML LOG    dvdauthor on XML; its log on stderr if it fails
#   move_video_ts FROM TO           FROM/VIDEO_TS becomes TO/VIDEO_TS, anything at TO first removed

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
