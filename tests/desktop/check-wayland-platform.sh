#!/usr/bin/env bash
# The program started as a Wayland desktop starts it, with QT_QPA_PLATFORM=wayland:
# it says once that it shows through X instead, and the disc's picture shows
# in its window as weston composes the screen. Runs in with-nested-weston.sh.
#   check-wayland-platform.sh PROGRAM DISC
set -uo pipefail
program=$1 disc=$2
work=$(mktemp -d)
fail() { echo "check-wayland-platform: $*" >&2; exit 1; }
outer() { DISPLAY=$LUMBREL_TEST_OUTER_DISPLAY "$@"; }

QT_QPA_PLATFORM=wayland "$program" "$disc" >"$work/out" 2>"$work/err" &
player=$!
trap 'kill $player 2>/dev/null; wait $player 2>/dev/null; rm -rf "$work"' EXIT

# Its window, on XWayland: the X platform it was put on.
window=""
for _ in $(seq 1 300); do
  window=$(xdotool search --onlyvisible --name '^Lumbrel$' 2>/dev/null | head -1)
  [[ -n $window ]] && break
  kill -0 $player 2>/dev/null || fail "it ended: $(cat "$work/err")"
  sleep 0.05
done
[[ -n $window ]] || fail "no window on XWayland"
said=$(grep -c 'QT_QPA_PLATFORM=wayland' "$work/err")
[[ $said -eq 1 ]] || fail "it said $said times that it set wayland aside: $(cat "$work/err")"
grep -q 'xcb' "$work/err" || fail "it did not say what it shows through: $(cat "$work/err")"

# Played from the command menu by the keyboard, through weston: the title
# menu's blue fills the picture, inside the window.
share() {
  outer import -window root "$work/screen.png" 2>/dev/null
  convert "$work/screen.png" -fuzz 12% -fill white -opaque '#1040a0' -fill black +opaque white \
    -format '%[fx:mean]' info:
}
windows() { xdotool search --onlyvisible --pid $player 2>/dev/null | wc -l; }
before=$(windows)
outer xdotool key shift+F10
for _ in $(seq 1 100); do [[ $(windows) -gt $before ]] && break; sleep 0.05; done
[[ $(windows) -gt $before ]] || fail "Shift+F10 opened no menu"
outer xdotool key s
shown=0
for _ in $(seq 1 150); do
  shown=$(share)
  awk -v s="$shown" 'BEGIN { exit !(s > 0.03) }' && break
  sleep 0.1
done
awk -v s="$shown" 'BEGIN { exit !(s > 0.03) }' || fail "the picture does not show (share of its colour $shown)"
# Not in a window of its own, as libVLC makes one when it has no window to
# draw into: the program's window is its one window with a title.
titled=$(for w in $(xdotool search --onlyvisible --pid $player); do xprop -id "$w" WM_NAME; done | grep -c '= "')
[[ $titled -eq 1 ]] || fail "$titled windows with a title"
! xdotool search --name 'VLC' >/dev/null 2>&1 || fail "a window of libVLC's own"
echo "check-wayland-platform: with QT_QPA_PLATFORM=wayland it shows through XWayland, the picture in its window ($shown of the screen)"
