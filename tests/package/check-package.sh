#!/usr/bin/env bash
# Builds the Debian package, checks it with lintian, installs it on this
# machine, checks its desktop files, icons, manual pages and command line,
# starts the installed player on a private X display with the authored disc
# given as a file:// URI, sees the disc's menu, and removes the package again. Needs root (or sudo); run after scripts/run-tests.sh.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build="$here/build"
discs="$build/discs"
sudo=()
if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi
fail() { echo "check-package: $*" >&2; exit 1; }

bash "$here/scripts/author-disc.sh" "$discs"
(cd "$build" && rm -f lumbrel_*.deb && cpack -G DEB >/dev/null)
package=$(ls "$build"/lumbrel_*.deb)
echo "package: $package"

# lintian, on what a user would install: no errors and no warnings.
lintian --fail-on error,warning "$package" || fail "lintian found errors or warnings in $package"

DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "$package" >/dev/null
trap 'DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get remove -y -qq lumbrel >/dev/null 2>&1 || true' EXIT

desktop=/usr/share/applications/org.lumbrel.Lumbrel.desktop
metainfo=/usr/share/metainfo/org.lumbrel.Lumbrel.metainfo.xml
icons=/usr/share/icons/hicolor
manual=/usr/share/man/man1/lumbrel.1.gz
manual_ja=/usr/share/man/ja/man1/lumbrel.1.gz
installed=(/usr/bin/lumbrel /usr/libexec/lumbrel/lumbrel-engine "$desktop" "$metainfo" "$manual" "$manual_ja"
           /usr/share/doc/lumbrel/copyright /usr/share/doc/lumbrel/changelog.gz "$icons/scalable/apps/org.lumbrel.Lumbrel.svg")
sizes=(16 22 24 32 48 64 128 256)
for size in "${sizes[@]}"; do installed+=("$icons/${size}x${size}/apps/org.lumbrel.Lumbrel.png"); done
for file in "${installed[@]}"; do
  [[ -e "$file" ]] || fail "not installed: $file"
done
desktop-file-validate "$desktop" || fail "desktop-file-validate failed"
appstreamcli validate --pedantic --no-net "$metainfo" || fail "appstreamcli validate failed"

# Each icon is drawn at its own size; the scalable one renders.
for size in "${sizes[@]}"; do
  drawn=$(identify -format '%wx%h' "$icons/${size}x${size}/apps/org.lumbrel.Lumbrel.png")
  [[ "$drawn" == "${size}x${size}" ]] || fail "the ${size}x${size} icon is $drawn"
done
rsvg-convert -w 96 -h 96 "$icons/scalable/apps/org.lumbrel.Lumbrel.svg" -o /tmp/lumbrel-icon.png \
  || fail "the scalable icon does not render"
[[ $(identify -format '%wx%h' /tmp/lumbrel-icon.png) == 96x96 ]] || fail "the scalable icon rendered wrong"
rm -f /tmp/lumbrel-icon.png

# The manual pages: found by man, formatted without a complaint from groff.
[[ $(man -w lumbrel) == "$manual" ]] || fail "man -w lumbrel finds $(man -w lumbrel), not $manual"
for page in "$manual" "$manual_ja"; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
  [[ -z "$warnings" ]] || fail "groff warns on $page: $warnings"
  LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q 'LUMBREL_VIDEO_OUTPUT=auto|gl|x11' \
    || fail "$page does not describe LUMBREL_VIDEO_OUTPUT"
done

# The installed program's --help and --version, without a display.
bash "$here/tests/check-command-line.sh" /usr/bin/lumbrel || fail "the installed program's command line"

grep -q '^MimeType=x-content/video-dvd;application/x-cd-image;$' "$desktop" \
  || fail "no DVD and disc image media types in $desktop"
# Offered for ISO images in "Open with", as the desktop's MIME cache lists
# it, and claimed as the default for nothing.
update-desktop-database "$(dirname "$desktop")"
grep -q '^application/x-cd-image=.*org\.lumbrel\.Lumbrel\.desktop' "$(dirname "$desktop")/mimeinfo.cache" \
  || fail "the MIME cache does not offer Lumbrel for disc images"
if dpkg -L lumbrel | grep -E '(mimeapps|defaults)\.list$'; then fail "the package claims a default application"; fi

# The installed player, started as a desktop starts it for an inserted disc.
# Percent-encodes a path the way a file manager writes it into a URI.
encode_path() {
  local path=$1 encoded="" i c
  for ((i = 0; i < ${#path}; i++)); do
    c=${path:i:1}
    case "$c" in
      [a-zA-Z0-9/._~-]) encoded+=$c ;;
      *) encoded+=$(printf '%%%02X' "'$c") ;;
    esac
  done
  printf '%s' "$encoded"
}
uri="file://$(encode_path "$discs/folder")"
# (with-private-display.sh gives the program a state folder of its own.)
bash "$here/tests/with-private-display.sh" bash -c '
  set -euo pipefail
  uri=$1
  /usr/bin/lumbrel "$uri" >/tmp/lumbrel-package.log 2>&1 &
  app=$!
  trap "kill $app 2>/dev/null || true" EXIT
  window=$(xdotool search --sync --onlyvisible --name "^Lumbrel\$" | head -1)
  xdotool windowactivate --sync "$window"
  x=$(xwininfo -id "$window" | awk "/Absolute upper-left X/ {print \$4}")
  y=$(xwininfo -id "$window" | awk "/Absolute upper-left Y/ {print \$4}")
  h=$(xwininfo -id "$window" | awk "/Height/ {print \$2}")
  w=$(xwininfo -id "$window" | awk "/Width/ {print \$2}")
  xdotool mousemove $((x + 17)) $((y + h - 54 + 17)) click 1
  # The title menu is blue below its buttons.
  for _ in $(seq 1 60); do
    colour=$(import -window root -crop 1x1+$((x + w / 2))+$((y + (h - 54) * 9 / 10)) -depth 8 txt:- | tail -1)
    if [[ "$colour" =~ \(([0-9]+),([0-9]+),([0-9]+) ]] \
       && (( BASH_REMATCH[3] > 120 && BASH_REMATCH[1] < 60 && BASH_REMATCH[2] < 100 )); then
      pgrep -f /usr/libexec/lumbrel/lumbrel-engine >/dev/null || { echo "no engine helper running" >&2; exit 1; }
      echo "the installed player shows the disc: $colour"
      exit 0
    fi
    sleep 0.25
  done
  echo "the disc did not show; last colour: $colour" >&2
  cat /tmp/lumbrel-package.log >&2
  exit 1
' _ "$uri" || fail "the installed player did not play the disc"

DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get remove -y -qq lumbrel >/dev/null
trap - EXIT
for file in "${installed[@]}"; do
  [[ ! -e "$file" ]] || fail "left behind after removal: $file"
done
if dpkg-query -W -f='${Status}' lumbrel 2>/dev/null | grep -q 'install ok'; then
  fail "still installed after removal"
fi
echo "check-package: the package builds, installs, plays and removes cleanly"
