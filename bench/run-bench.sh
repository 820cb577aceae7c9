#!/usr/bin/env bash
# Speed and memory of Lumbrel on the authored disc, on a private Xvfb display
# (1280 x 800, software OpenGL) with openbox, each figure against a reference
# measured in the same run:
#  - start-up, launch to window mapped, against a bare Qt window with the same
#    controls and no engine (goal: 1.15 times or less),
#  - CPU seconds per second of playback in the window and full screen against
#    libVLC alone (bench/bare-player.c) in a window of the picture's size and
#    of the screen's, with the X11 output (goal: 1.05 times or less) and with
#    the OpenGL output,
#  - peak memory of window and engine helper together (goal: 85 MB or less).
# Run after scripts/run-tests.sh (or setup.sh) has built Lumbrel.
#   BENCH_SECONDS (15), BENCH_RUNS (15) set the length of each measurement.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$here/build"
out="$build/bench"
discs="$build/discs"
seconds=${BENCH_SECONDS:-15}
runs=${BENCH_RUNS:-15}
mkdir -p "$out"
bash "$here/scripts/author-disc.sh" "$discs"
cc -O2 -o "$out/bare-player" "$here/bench/bare-player.c" $(pkg-config --cflags --libs libvlc x11)
cc -O2 -o "$out/wait-for-map" "$here/bench/wait-for-map.c" $(pkg-config --cflags --libs x11)
c++ -O2 -fPIC -std=c++17 -o "$out/bare-window" "$here/bench/bare-window.cpp" $(pkg-config --cflags --libs Qt6Widgets)
# The options Lumbrel gives libVLC, from the program itself.
mapfile -t vlc_options < <("$build/lumbrel-engine" --libvlc-options)
x11_output=(--gl=none --gles2=none)

fifo=$(mktemp -u); mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
read -r number <"$fifo"; rm -f "$fifo"
export DISPLAY=":$number"
openbox >/dev/null 2>&1 &
wm=$!
trap 'kill $wm $xvfb 2>/dev/null || true' EXIT
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do sleep 0.05; done

# The player is the window's process and its engine helper together.
tree() { echo "$1" $(pgrep -P "$1"); }
cpu_ticks() { local total=0 pid; for pid in $(tree "$1"); do total=$((total + $(awk '{print $14 + $15}' "/proc/$pid/stat"))); done; echo $total; }
peak_kb() { local total=0 pid; for pid in $(tree "$1"); do total=$((total + $(awk '/VmHWM/ {print $2}' "/proc/$pid/status"))); done; echo $total; }
ticks=$(getconf CLK_TCK)
per_second() { echo "($2 - $1) / $ticks / $seconds" | bc -l; }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# Launch to mapped, in ms: start the waiter, then the program, at once.
launch_ms() {
  "$out/wait-for-map" Lumbrel 5000 > "$out/launch.txt" &
  local waiter=$!
  "$@" >/dev/null 2>&1 &
  local app=$!
  wait $waiter || true
  cat "$out/launch.txt"
  kill $app; wait $app 2>/dev/null || true
}

echo "== start-up: launch to window mapped, $runs runs each, taken in turn"
: > "$out/launch-bare.txt"; : > "$out/launch-lumbrel.txt"
for _ in $(seq 1 "$runs"); do
  launch_ms "$out/bare-window" >> "$out/launch-bare.txt"
  launch_ms "$build/lumbrel" "$discs/folder" >> "$out/launch-lumbrel.txt"
done
bare_launch=$(median < "$out/launch-bare.txt")
lumbrel_launch=$(median < "$out/launch-lumbrel.txt")

lumbrel_window() { xdotool search --sync --onlyvisible --name '^Lumbrel$' | head -1; }
geometry() { xwininfo -id "$1" | awk -v key="$2" '$0 ~ key {print $NF}'; }

# Lumbrel playing the title, in its window or full screen: CPU and peak memory.
play_lumbrel() {
  local mode=$1
  "$build/lumbrel" "$discs/folder" >/dev/null 2>&1 &
  app=$!
  local window; window=$(lumbrel_window)
  xdotool windowactivate --sync "$window"
  local x y height
  x=$(geometry "$window" 'Absolute upper-left X'); y=$(geometry "$window" 'Absolute upper-left Y')
  height=$(geometry "$window" 'Height:')
  # The play button, then the title menu's "Play" button.
  xdotool mousemove $((x + 17)) $((y + height - 54 + 17)) click 1
  sleep 3
  xdotool mousemove $((x + 155)) $((y + 86)) click 1
  sleep 2
  if [[ $mode == full ]]; then
    # The command menu over the picture, then its full-screen item.
    xdotool mousemove $((x + 60)) $((y + 60)) click 3
    sleep 0.5
    xdotool key f
    sleep 2
  fi
  local before after
  before=$(cpu_ticks $app); sleep "$seconds"; after=$(cpu_ticks $app)
  cpu=$(per_second "$before" "$after")
  peak=$(peak_kb $app)
  window_peak=$(awk '/VmHWM/ {print $2}' "/proc/$app/status")
  kill $app; wait $app 2>/dev/null || true
}

# libVLC alone in a window of the given size, with the given output options.
play_bare() {
  local width=$1 height=$2; shift 2
  "$out/bare-player" "dvdnav://$discs/folder" "$width" "$height" $((seconds + 4)) "${vlc_options[@]}" "$@" \
    >"$out/bare.txt" 2>/dev/null &
  local bare=$!
  until grep -q playing "$out/bare.txt" 2>/dev/null; do sleep 0.1; done
  sleep 2
  local before after
  before=$(cpu_ticks $bare); sleep "$seconds"; after=$(cpu_ticks $bare)
  cpu=$(per_second "$before" "$after")
  peak=$(awk '/VmHWM/ {print $2}' "/proc/$bare/status")
  wait $bare 2>/dev/null || true
}

echo "== playback, $seconds s in the title for each"
play_lumbrel window; window_cpu=$cpu; window_mem=$peak; window_process_mem=$window_peak
play_lumbrel full; full_cpu=$cpu; full_mem=$peak
# The picture's size in Lumbrel's window at its first size.
play_bare 307 200 "${x11_output[@]}"; bare_x11_cpu=$cpu; bare_x11_mem=$peak
play_bare 307 200; bare_gl_cpu=$cpu; bare_gl_mem=$peak
play_bare 1280 800 "${x11_output[@]}"; bare_x11_full_cpu=$cpu
play_bare 1280 800; bare_gl_full_cpu=$cpu

ratio() { echo "$1 / $2" | bc -l; }
verdict() { if (( $(echo "$1 <= $2" | bc -l) )); then echo "goal met"; else echo "goal not met"; fi; }
mb() { echo $(( $1 / 1024 )); }
echo
printf 'start-up        Lumbrel %.1f ms, bare Qt window %.1f ms: ratio %.2f (goal 1.15: %s)\n' \
  "$lumbrel_launch" "$bare_launch" "$(ratio "$lumbrel_launch" "$bare_launch")" \
  "$(verdict "$(ratio "$lumbrel_launch" "$bare_launch")" 1.15)"
printf 'window CPU      Lumbrel %.3f s/s; bare libVLC X11 %.3f, OpenGL %.3f: ratio %.2f to X11 (goal 1.05: %s), %.2f to OpenGL\n' \
  "$window_cpu" "$bare_x11_cpu" "$bare_gl_cpu" "$(ratio "$window_cpu" "$bare_x11_cpu")" \
  "$(verdict "$(ratio "$window_cpu" "$bare_x11_cpu")" 1.05)" "$(ratio "$window_cpu" "$bare_gl_cpu")"
printf 'full-screen CPU Lumbrel %.3f s/s; bare libVLC X11 %.3f, OpenGL %.3f: ratio %.2f to X11 (goal 1.05: %s), %.2f to OpenGL\n' \
  "$full_cpu" "$bare_x11_full_cpu" "$bare_gl_full_cpu" "$(ratio "$full_cpu" "$bare_x11_full_cpu")" \
  "$(verdict "$(ratio "$full_cpu" "$bare_x11_full_cpu")" 1.05)" "$(ratio "$full_cpu" "$bare_gl_full_cpu")"
printf 'peak memory     Lumbrel %d MB in the window (window process %d MB, helper %d MB), %d MB full screen (goal 85: %s); bare libVLC X11 %d MB, OpenGL %d MB\n' \
  "$(mb "$window_mem")" "$(mb "$window_process_mem")" "$(mb $((window_mem - window_process_mem)))" "$(mb "$full_mem")" \
  "$(verdict "$(mb "$(( window_mem > full_mem ? window_mem : full_mem ))")" 85)" "$(mb "$bare_x11_mem")" "$(mb "$bare_gl_mem")"
