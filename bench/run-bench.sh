#!/usr/bin/env bash
# Speed and memory of Lumbrel on the authored disc, under a private Xvfb:
#  - launch to window visible (goal: 60 ms or less),
#  - CPU seconds per second of playback against libVLC alone with the same
#    video output (goal: 1.05 times or less),
#  - peak memory while playing (goal: 75 MB or less).
# Run after scripts/run-tests.sh (or setup.sh) has built Lumbrel.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$here/build"
out="$build/bench"
discs="$build/discs"
seconds=${BENCH_SECONDS:-15}
runs=${BENCH_RUNS:-9}
mkdir -p "$out"
bash "$here/scripts/author-disc.sh" "$discs"
cc -O2 -o "$out/bare-player" "$here/bench/bare-player.c" $(pkg-config --cflags --libs libvlc x11)
cc -O2 -o "$out/wait-for-map" "$here/bench/wait-for-map.c" $(pkg-config --cflags --libs x11)

fifo=$(mktemp -u); mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
read -r number <"$fifo"; rm -f "$fifo"
export DISPLAY=":$number"
trap 'kill $xvfb 2>/dev/null || true' EXIT

# The player is the window's process and its engine helper together.
tree() { echo "$1" $(pgrep -P "$1"); }
cpu_ticks() { local total=0 pid; for pid in $(tree "$1"); do total=$((total + $(awk '{print $14 + $15}' "/proc/$pid/stat"))); done; echo $total; }
peak_kb() { local total=0 pid; for pid in $(tree "$1"); do total=$((total + $(awk '/VmHWM/ {print $2}' "/proc/$pid/status"))); done; echo $total; }
ticks=$(getconf CLK_TCK)

echo "== launch to window visible (no window manager, $runs runs)"
for _ in $(seq 1 "$runs"); do
  "$out/wait-for-map" Lumbrel 5000 > "$out/launch.txt" &
  waiter=$!
  "$build/lumbrel" "$discs/folder" >/dev/null 2>&1 &
  app=$!
  wait $waiter || true
  cat "$out/launch.txt"
  kill $app; wait $app 2>/dev/null || true
done | sort -n | awk '{a[NR]=$1} END {printf "median %.1f ms (min %.1f, max %.1f)\n", a[int((NR+1)/2)], a[1], a[NR]}'

openbox >/dev/null 2>&1 &
wm=$!
trap 'kill $wm $xvfb 2>/dev/null || true' EXIT
sleep 1

echo "== idle: the window in front, the right-click poll ticking, no disc ($seconds s)"
"$build/lumbrel" "$discs/folder" >/dev/null 2>&1 &
app=$!
xdotool search --sync --onlyvisible --name '^Lumbrel$' >/dev/null
xdotool windowactivate --sync "$(xdotool search --onlyvisible --name '^Lumbrel$' | head -1)"
sleep 2
before=$(cpu_ticks $app)
sleep "$seconds"
after=$(cpu_ticks $app)
kill $app; wait $app 2>/dev/null || true
printf 'idle      %.4f CPU s per s\n' "$(echo "($after - $before) / $ticks / $seconds" | bc -l)"

mapfile -t vout_options < <("$build/lumbrel-engine" --libvlc-options)
echo "== playback, $seconds s in the title"
"$build/lumbrel" "$discs/folder" >/dev/null 2>&1 &
app=$!
xdotool search --sync --onlyvisible --name '^Lumbrel$' >/dev/null
window=$(xdotool search --onlyvisible --name '^Lumbrel$' | head -1)
xdotool windowactivate --sync "$window"
X=$(xwininfo -id "$window" | awk '/Absolute upper-left X/ {print $4}')
Y=$(xwininfo -id "$window" | awk '/Absolute upper-left Y/ {print $4}')
HEIGHT=$(xwininfo -id "$window" | awk '/Height/ {print $2}')
# The play button, then a click on the title menu's "Play" button.
xdotool mousemove $((X + 17)) $((Y + HEIGHT - 54 + 17)) click 1
sleep 3
xdotool mousemove $((X + 155)) $((Y + 86)) click 1
sleep 2
before=$(cpu_ticks $app)
sleep "$seconds"
after=$(cpu_ticks $app)
peak=$(peak_kb $app)
window_peak=$(awk '/VmHWM/ {print $2}' "/proc/$app/status")
kill $app; wait $app 2>/dev/null || true
lumbrel_cpu=$(echo "($after - $before) / $ticks / $seconds" | bc -l)

"$out/bare-player" "dvdnav://$discs/folder" 311 204 $((seconds + 4)) "${vout_options[@]}" >"$out/bare.txt" 2>/dev/null &
bare=$!
while ! grep -q playing "$out/bare.txt" 2>/dev/null; do sleep 0.1; done
sleep 2
before=$(cpu_ticks $bare)
sleep "$seconds"
after=$(cpu_ticks $bare)
bare_peak=$(awk '/VmHWM/ {print $2}' "/proc/$bare/status")
wait $bare 2>/dev/null || true
bare_cpu=$(echo "($after - $before) / $ticks / $seconds" | bc -l)

printf 'Lumbrel   %.3f CPU s per s, peak %d MB (window %d MB, engine helper %d MB)\n' "$lumbrel_cpu" $((peak / 1024)) $((window_peak / 1024)) $(((peak - window_peak) / 1024))
printf 'libVLC    %.3f CPU s per s, peak %d MB\n' "$bare_cpu" $((bare_peak / 1024))
printf 'ratio     %.3f\n' "$(echo "$lumbrel_cpu / $bare_cpu" | bc -l)"
