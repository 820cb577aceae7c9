#!/usr/bin/env bash
# Runs a command in a Wayland session of its own: weston, on its X11 back end
# inside a private Xvfb display, with XWayland. The command finds XWayland on
# DISPLAY, weston on WAYLAND_DISPLAY, and the outer display (where weston's
# output shows and where input reaches weston as a user's would) on
# LUMBREL_TEST_OUTER_DISPLAY.
set -euo pipefail

screen=${LUMBREL_TEST_SCREEN:-1280x800x24}
work=$(mktemp -d)
fifo="$work/displayfd"
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
read -r number <"$fifo"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
# Where the program keeps the places of discs: none kept before, none left after.
export XDG_STATE_HOME="$work/state"
size=${screen%x*}
DISPLAY=":$number" weston --backend=x11-backend.so --xwayland --socket=wayland-test --idle-time=0 \
  --width="${size%x*}" --height="${size#*x}" --log="$work/weston.log" >/dev/null 2>&1 &
weston=$!
cleanup() { kill "$weston" 2>/dev/null || true; wait "$weston" 2>/dev/null || true; kill "$xvfb" 2>/dev/null || true
            wait 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

# weston names the display its XWayland listens on in its log.
display=""
for _ in $(seq 1 200); do
  display=$(grep -o 'xserver listening on display :[0-9]*' "$work/weston.log" 2>/dev/null | grep -o ':[0-9]*$' || true)
  [[ -n $display ]] && break
  kill -0 "$weston" 2>/dev/null || { cat "$work/weston.log" >&2; echo "weston ended" >&2; exit 1; }
  sleep 0.05
done
[[ -n $display ]] || { cat "$work/weston.log" >&2; echo "weston started no XWayland" >&2; exit 1; }
export LUMBREL_TEST_OUTER_DISPLAY=":$number"
export WAYLAND_DISPLAY=wayland-test
export DISPLAY=$display
# XWayland starts with its first client: wait until it answers.
for _ in $(seq 1 200); do
  xdpyinfo >/dev/null 2>&1 && break
  sleep 0.05
done
xdpyinfo >/dev/null 2>&1 || { cat "$work/weston.log" >&2; echo "XWayland does not answer" >&2; exit 1; }
"$@"
