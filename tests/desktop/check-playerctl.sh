#!/usr/bin/env bash
# The desktop's media controls as playerctl drives them, against the real
# program on the authored disc: play-pause, next, previous, the volume, stop,
# the position, the title and -F following match what the window shows, a
# rewind is told by Seeked as it starts and as it ends, and a call the player
# has said it cannot take (CanGoNext false; Play with no disc, CanPlay false)
# shows no box. Runs on a display and a session bus of its own
# (with-private-display.sh under dbus-run-session).
#   check-playerctl.sh PROGRAM DISC
set -uo pipefail
program=$1 disc=$2
work=$(mktemp -d)
fail() { echo "check-playerctl: $*" >&2; exit 1; }
ctl() { timeout 10 playerctl --player=lumbrel "$@"; }

"$program" "$disc" >"$work/out" 2>"$work/err" &
player=$!
follower="" monitor=""
trap 'kill $follower $monitor $player 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT

# wait_for SECONDS COMMAND...: until the command succeeds.
wait_for() {
  local seconds=$1
  shift
  for _ in $(seq 1 $((seconds * 20))); do
    "$@" && return 0
    sleep 0.05
  done
  return 1
}
status_is() { [[ $(ctl status 2>/dev/null) == "$1" ]]; }
# The windows titled Lumbrel: the program's window, and any box it shows.
windows() { xdotool search --onlyvisible --name '^Lumbrel$' 2>/dev/null | wc -l; }
# A method straight over D-Bus, as a client that does not look at CanGoNext
# or CanPlay calls it.
call_over_dbus() {
  timeout 10 dbus-send --session --print-reply --dest=org.mpris.MediaPlayer2.lumbrel /org/mpris/MediaPlayer2 \
    "org.mpris.MediaPlayer2.Player.$1" >/dev/null || fail "$1 over D-Bus had no answer"
}
next_over_dbus() { call_over_dbus Next; }
# A property of the player's interface as D-Bus tells it: "true", "-3".
player_property() {
  timeout 10 dbus-send --session --print-reply --dest=org.mpris.MediaPlayer2.lumbrel /org/mpris/MediaPlayer2 \
    org.freedesktop.DBus.Properties.Get string:org.mpris.MediaPlayer2.Player "string:$1" |
    awk '/variant/ { print $NF }'
}
can_play() { player_property CanPlay; }
rate_is() { awk -v r="$(player_property Rate)" -v want="$1" 'BEGIN { exit !(r == want) }'; }
# No box within a second of the call having run: the next call answered
# means the player has taken the one before it.
no_box() {
  ctl status >/dev/null
  ! wait_for 1 bash -c "[[ \$(xdotool search --onlyvisible --name '^Lumbrel\$' 2>/dev/null | wc -l) -gt 1 ]]" \
    || fail "$1 showed a box"
}
position() { ctl position; }
trackid() { ctl metadata mpris:trackid | tr -d "'"; }
track_is() { [[ $(trackid) == $1 ]]; }
position_at_least() { awk -v p="$(position)" -v m="$1" 'BEGIN { exit !(p >= m) }'; }
position_below() { awk -v p="$(position)" -v m="$1" 'BEGIN { exit !(p < m) }'; }
title_is() { [[ $(ctl metadata xesam:title) == "$1" ]]; }
seeked_count() { grep -c 'member=Seeked' "$work/seeked"; }

wait_for 30 bash -c "playerctl --list-all 2>/dev/null | grep -qx lumbrel" || fail "lumbrel is not on the bus"
window=$(xdotool search --sync --onlyvisible --name '^Lumbrel$' | head -1)
xdotool windowactivate --sync "$window"
# Not under ctl's timeout: it follows to the end.
playerctl --player=lumbrel metadata --follow --format '{{status}} {{mpris:trackid}} {{position}}' >"$work/followed" 2>/dev/null &
follower=$!
dbus-monitor --session "type='signal',interface='org.mpris.MediaPlayer2.Player',member='Seeked'" >"$work/seeked" 2>/dev/null &
monitor=$!
[[ $(ctl status) == Stopped ]] || fail "not stopped at the start: $(ctl status)"

# Stopped: Next cannot be taken, and is not: no box, nothing plays.
track_is /org/mpris/MediaPlayer2/TrackList/NoTrack || fail "a track before playing: $(trackid)"
# (playerctl itself leaves Next alone while CanGoNext is false.)
next_over_dbus
no_box "next while stopped"
status_is Stopped || fail "next while stopped played"

ctl play-pause
wait_for 20 status_is Playing || fail "play-pause did not play: $(ctl status)"
# The disc's menu: no chapter to go to, and no box for asking.
wait_for 10 track_is '*/Menu' || fail "the disc's menu is not the track: $(trackid)"
title_is 'folder — メニュー' || fail "the menu's title is $(ctl metadata xesam:title)"
[[ $(can_play) == true ]] || fail "CanPlay is not true with a disc: $(can_play)"
next_over_dbus
no_box "next in the disc's menu"
# Into the title from its menu, as the window's user does: Enter on the picture.
xdotool key Return
wait_for 10 track_is '*/Title1' || fail "the title is not the track: $(trackid)"
wait_for 5 title_is 'folder — タイトル 1 チャプター 1' || fail "the title's title is $(ctl metadata xesam:title)"
wait_for 10 position_at_least 2 || fail "the position does not run: $(position)"
first=$(position)
wait_for 5 position_at_least "$(awk -v f="$first" 'BEGIN { print f + 0.5 }')" || fail "the position stands still at $first"
# Seconds to the microsecond, not whole ones.
between_seconds() { position | grep -Eq '\.[0-9]*[1-9]'; }
wait_for 5 between_seconds || fail "the position is in whole seconds: $(position)"

# Next: the second chapter, which starts ten seconds in.
ctl next
wait_for 10 position_at_least 10 || fail "next did not reach the second chapter: $(position)"
position_below 13 || fail "next went past the second chapter's start: $(position)"
wait_for 5 title_is 'folder — タイトル 1 チャプター 2' || fail "after next the title is $(ctl metadata xesam:title)"

# A rewind from the window's key steps back three times a second; Seeked
# tells that it starts and where it ends, not each step.
seeked_before=$(seeked_count)
xdotool key --window "$window" ctrl+Left
wait_for 5 rate_is -3 || fail "Ctrl+Left did not rewind"
wait_for 10 position_below 7 || fail "the rewind did not run back: $(position)"
call_over_dbus Play
wait_for 5 rate_is 1 || fail "play did not end the rewind"
wait_for 5 bash -c "[[ \$(grep -c member=Seeked '$work/seeked') -ge $((seeked_before + 2)) ]]" ||
  fail "the rewind was told by $(( $(seeked_count) - seeked_before )) Seeked: $(grep -A1 member=Seeked "$work/seeked" | grep int64)"
after_rewind=$(position)
wait_for 5 position_at_least "$(awk -v f="$after_rewind" 'BEGIN { print f + 1 }')" || fail "no play after the rewind"
rewind_seeked=$(( $(seeked_count) - seeked_before ))
[[ $rewind_seeked -eq 2 ]] || fail "a rewind of three seconds was told by $rewind_seeked Seeked, not 2"
# Previous, more than a moment into the first chapter: back to its start,
# told by a Seeked of its own (the rewind left the position below ten seconds
# already, so the position alone does not show that previous has run).
seeked_before=$(seeked_count)
ctl previous
wait_for 10 bash -c "[[ \$(grep -c member=Seeked '$work/seeked') -gt $seeked_before ]]" ||
  fail "previous was told by no Seeked"
position_below 2 || fail "previous did not go back to the chapter's start: $(position)"

# A position set and a seek: the picture's moment where they went, each told
# by one Seeked.
seeked_before=$(seeked_count)
ctl position 20
wait_for 5 position_at_least 20 || fail "position 20 did not go there: $(position)"
position_below 21.5 || fail "position 20 went past: $(position)"
ctl position 5+
wait_for 5 position_at_least 25 || fail "position 5+ did not go on: $(position)"
position_below 27 || fail "position 5+ went past: $(position)"
wait_for 5 bash -c "[[ \$(grep -c member=Seeked '$work/seeked') -ge $((seeked_before + 2)) ]]" ||
  fail "the jumps were told by $(( $(seeked_count) - seeked_before )) Seeked"
[[ $(( $(seeked_count) - seeked_before )) -eq 2 ]] || fail "two jumps were told by $(( $(seeked_count) - seeked_before )) Seeked"

# The volume: what playerctl sets is what the window's keys go on from, and
# what they make of it is what playerctl reads.
volume_is() { awk -v v="$(ctl volume)" -v want="$1" 'BEGIN { d = v - want; exit !(d < 0.005 && d > -0.005) }'; }
ctl volume 0.5
wait_for 5 volume_is 0.5 || fail "playerctl's volume 0.5 reads $(ctl volume)"
xdotool key --window "$window" ctrl+Down
wait_for 5 volume_is 0.45 || fail "Ctrl+Down in the window after playerctl's 0.5 gave $(ctl volume)"
ctl volume 0.05+
wait_for 5 volume_is 0.5 || fail "playerctl's volume 0.05+ after 0.45 gave $(ctl volume)"

ctl play-pause
wait_for 10 status_is Paused || fail "play-pause did not pause: $(ctl status)"
held=$(position)
ctl status >/dev/null
[[ $(position) == "$held" ]] || fail "the position runs while paused: $held, then $(position)"
ctl play-pause
wait_for 10 status_is Playing || fail "play-pause did not play on"
ctl stop
wait_for 10 status_is Stopped || fail "stop did not stop: $(ctl status)"
next_over_dbus
no_box "next after stop"

# -F followed it all, as the window showed it: the jump into the second
# chapter too, told by Seeked within half a second of its start.
followed_to_the_stop() { tail -1 "$work/followed" | grep -q "^Stopped '/org/mpris/MediaPlayer2/TrackList/NoTrack'"; }
wait_for 5 followed_to_the_stop || fail "-F did not follow to the stop: $(cat "$work/followed")"
for seen in "^Playing '/org/lumbrel/Lumbrel/Menu'" "^Playing '/org/lumbrel/Lumbrel/Title1'" \
            "^Paused '/org/lumbrel/Lumbrel/Title1'" "^Playing '/org/lumbrel/Lumbrel/Title1' 10[0-4][0-9]{5}$"; do
  grep -Eq "$seen" "$work/followed" || fail "-F never showed '$seen': $(cat "$work/followed")"
done
[[ $(windows) -eq 1 ]] || fail "a box is open at the end"
kill $player
wait $player 2>/dev/null

# No disc where the program was told to look: CanPlay is false and Play does
# nothing, where the window's own Play says why in a box.
"$program" "$work/no-such-disc.iso" >"$work/out" 2>"$work/err" &
player=$!
wait_for 30 bash -c "playerctl --list-all 2>/dev/null | grep -qx lumbrel" || fail "lumbrel is not on the bus again"
window=$(xdotool search --sync --onlyvisible --name '^Lumbrel$' | head -1)
[[ $(can_play) == false ]] || fail "CanPlay is $(can_play) for a disc that does not exist"
call_over_dbus Play
ctl play 2>/dev/null
no_box "Play with no disc"
status_is Stopped || fail "Play with no disc left $(ctl status)"
xdotool windowactivate --sync "$window"
xdotool key --window "$window" space
wait_for 10 bash -c "[[ \$(xdotool search --onlyvisible --name '^Lumbrel\$' 2>/dev/null | wc -l) -gt 1 ]]" ||
  fail "the window's own Play showed no box for no disc"
echo "check-playerctl: play-pause, next, previous, position, seek, the volume, stop, the position, the title, the rewind's Seeked and -F match the window; no box where there is no disc"
cat "$work/followed"
