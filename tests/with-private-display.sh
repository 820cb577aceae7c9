#!/usr/bin/env bash
# Runs a command on a private X display of its own (Xvfb, with the openbox
# window manager), so that tests with real video and real input neither need
# nor disturb the user's display.
set -euo pipefail

screen=${LUMBREL_TEST_SCREEN:-1280x800x24}
# The program keeps where it left each disc under XDG_STATE_HOME: a run here
# starts with none kept and leaves none behind.
state=$(mktemp -d)
export XDG_STATE_HOME="$state"
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
read -r number <"$fifo"
rm -f "$fifo"
export DISPLAY=":$number"
openbox >/dev/null 2>&1 &
wm=$!
cleanup() { kill "$wm" "$xvfb" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$state"; }
trap cleanup EXIT

# Wait for the window manager to take the screen over.
for _ in $(seq 1 100); do
  if xprop -root _NET_SUPPORTING_WM_CHECK >/dev/null 2>&1 && \
     xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; then
    break
  fi
  sleep 0.05
done
"$@"
