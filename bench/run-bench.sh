#!/usr/bin/env bash
# Speed and memory of Lumbrel against references measured in the same run, on
# a private Xvfb display (1280 x 800, software OpenGL) with openbox and a
# private session bus, playing the benchmark disc (scripts/discs/bench.sh: a
# 60 s PAL 16:9 title at 6 Mbit/s in six chapters of solid colours):
#
#   launch -> window mapped      bare Qt window with the same controls (bench/bare-window.cpp)
#   CPU playing, 1024x576        libVLC alone with Lumbrel's options (bench/bare-player.c),
#                                and cvlc in its own window, which is 1024x576 on this disc,
#                                both with the video output Lumbrel chooses here
#   memory playing / full screen peak resident memory of window + helper, against cvlc's
#                                and libVLC alone's; and PSS
#   idle, no disc playing        bare Qt window with a 100 ms timer that does nothing
#   first picture of a title     Lumbrel with the X11 output against the OpenGL output: from
#                                the click on Play to the title's whole picture (its colour
#                                and its square where a picture scaled to the window has it),
#                                with a 1024x576 picture and at the window's first size
#   title menu -> title picture  the same two outputs: from the click on the title menu's
#                                button, through the disc's one-second menu, to the title's
#                                whole picture
#   next chapter -> its picture  libVLC alone with Lumbrel's options
#
# Three skips in each run, each a second into a chapter.
# Lumbrel's controls are found through the window as a screen reader finds
# them (AT-SPI, bench/find-controls.py) in a first run, with the window sized
# so that the picture is 1024x576; every click is checked by what the screen
# then shows (bench/picture-watch.c), and the picture's own X window is checked
# for its size, so a changed layout stops the bench with a message instead of
# measuring something else. cvlc refuses to run as root: as root the bench runs
# it as the user "nobody". Prints the figures and the goals; this is a
# benchmark, not a test.
#
# Memory is peak resident memory (VmHWM), the two processes' added up, so
# that pages they share (Qt, the C++ library) count twice; the proportional
# figure (PSS) that counts them once is printed beside it. PSS also divides
# a page among the other programs that map it at the time (another Qt or
# libVLC program, a test running beside the bench): on a busy machine it is
# lower, for Lumbrel and its references alike. So, as root, each program's
# physical pages are also counted once each however many map them
# (bench/resident-pages.c): what its PSS comes to with nothing else running,
# the same on a busy machine as on a quiet one.
#
# BENCH_KBITS=1500 plays the same disc authored at that video rate instead
# (its figures in build/bench-1500): a chapter skip on a disc of a low rate.
#
# Run after a build (scripts/setup.sh). BENCH_RUNS (3) repetitions of each
# playing and idle figure, BENCH_LAUNCHES (15) start-ups of each program,
# BENCH_SECONDS (15; the 60 s title leaves room for 16 at most) of CPU measured
# while playing, BENCH_IDLE_SECONDS (30).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BENCH_BUILD:-$here/build}
# Every launch plays the disc from its start: no place of a disc is kept
# (a state folder that cannot be made; the program plays on without it).
export XDG_STATE_HOME=/dev/null

# What only the bench needs.
if [[ -z "${BENCH_INSIDE:-}" ]]; then
  # shellcheck source=../scripts/packages.sh
  source "$here/scripts/packages.sh"
  install_packages bench
  # A private session bus (for Lumbrel's media controls and for AT-SPI) and a private display.
  export BENCH_INSIDE=1
  exec dbus-run-session -- bash "$here/tests/with-private-display.sh" bash "${BASH_SOURCE[0]}" "$@" 2> >(grep -v '^dbus-daemon' >&2)
fi

out="$build/bench${BENCH_KBITS:+-$BENCH_KBITS}"
disc="$build/discs/bench${BENCH_KBITS:+-$BENCH_KBITS}"
runs=${BENCH_RUNS:-3}
launches=${BENCH_LAUNCHES:-15}
seconds=${BENCH_SECONDS:-15}
idle_seconds=${BENCH_IDLE_SECONDS:-30}
mkdir -p "$out"
bash "$here/scripts/discs/bench.sh" "$disc" ${BENCH_KBITS:+"$BENCH_KBITS"}
read -r menu_colour chapter_1 chapter_2 chapter_3 chapter_4 chapter_5 chapter_6 < <(bash "$here/scripts/discs/bench.sh" --colours)
chapters=("$chapter_1" "$chapter_2" "$chapter_3" "$chapter_4" "$chapter_5" "$chapter_6")
any_chapter=$(IFS=,; echo "${chapters[*]}")
cc -O2 -o "$out/bare-player" "$here/bench/bare-player.c" $(pkg-config --cflags --libs libvlc x11)
cc -O2 -o "$out/resident-pages" "$here/bench/resident-pages.c"
cc -O2 -o "$out/wait-for-map" "$here/bench/wait-for-map.c" $(pkg-config --cflags --libs x11)
cc -O2 -o "$out/picture-watch" "$here/bench/picture-watch.c" $(pkg-config --cflags --libs x11 xtst)
c++ -O2 -fPIC -std=c++17 -o "$out/bare-window" "$here/bench/bare-window.cpp" $(pkg-config --cflags --libs Qt6Widgets)
watch() { "$out/picture-watch" "$@"; }
find_controls() { /usr/bin/python3 "$here/bench/find-controls.py" "$@"; }

# The options Lumbrel gives libVLC, from the program itself, and those of the
# video output it chooses on this display.
mapfile -t vlc_options < <("$build/lumbrel-engine" --libvlc-options)
output_options=() media_options=()
if ! xdpyinfo | grep -qE 'DRI3|DRI2|NV-GLX'; then output_options=(--gl=none --gles2=none) media_options=(:avcodec-hw=none); fi
picture_width=1024 picture_height=576

fail() {
  echo "run-bench: $*" >&2
  if command -v import >/dev/null; then import -window root "$out/failure.png" && echo "run-bench: the screen is in $out/failure.png" >&2; fi
  exit 1
}
# A program and what it started.
tree() { echo "$1" $(pgrep -P "$1" || true); }
# CPU time in ns of every thread alive now; exact where clock ticks are not.
cpu_ns() {
  local total=0 pid task
  for pid in $(tree "$1"); do
    for task in /proc/"$pid"/task/*; do
      total=$((total + $(awk '{print $1}' "$task/schedstat" 2>/dev/null || echo 0)))
    done
  done
  echo $total
}
# CPU time in clock ticks of the processes, threads that ended included.
cpu_ticks() { local total=0 pid; for pid in $(tree "$1"); do total=$((total + $(awk '{print $14 + $15}' "/proc/$pid/stat"))); done; echo $total; }
switches() {
  local total=0 pid task
  for pid in $(tree "$1"); do
    for task in /proc/"$pid"/task/*; do
      total=$((total + $(awk '/ctxt_switches/ {s += $2} END {print s + 0}' "$task/status" 2>/dev/null || echo 0)))
    done
  done
  echo $total
}
# Proportional memory now: pages shared between the processes counted once.
pss_kb() { local total=0 pid; for pid in $(tree "$1"); do total=$((total + $(awk '/^Pss:/ {print $2}' "/proc/$pid/smaps_rollup"))); done; echo $total; }
# The pages of the program and what it started, each once, whoever else maps
# it; 0 where the system does not tell (not root).
alone_kb() { "$out/resident-pages" $(tree "$1") || echo 0; }
peak_kb() { local total=0 pid; for pid in $(tree "$1"); do total=$((total + $(awk '/VmHWM/ {print $2}' "/proc/$pid/status"))); done; echo $total; }
ticks=$(getconf CLK_TCK)
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
spread() { sort -n | awk '{a[NR]=$1} END {printf "%s-%s", a[1], a[NR]}'; }
# Ends a program started here, and waits for what it started (Lumbrel's
# helper) to end too, so that nothing of one run is left in the next.
stop_program() {
  local children pid
  children=$(pgrep -P "$1" || true)
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
  for pid in $children; do
    for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
    kill -9 "$pid" 2>/dev/null || true
  done
}

# Absolute position and size of an X window: X Y WIDTH HEIGHT.
geometry() {
  if [[ "$1" == root ]]; then xwininfo -root; else xwininfo -id "$1"; fi | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}'
}
# Waits until the window manager has stopped moving a window about.
settle() {
  local last="" now
  for _ in $(seq 1 50); do
    now=$(geometry "$1"); [[ "$now" == "$last" ]] && return; last=$now; sleep 0.2
  done
}
lumbrel_window() {
  local window
  for _ in $(seq 1 100); do
    window=$(xdotool search --onlyvisible --name '^Lumbrel$' 2>/dev/null | head -1 || true)
    [[ -n "$window" ]] && { echo "$window"; return; }
    sleep 0.05
  done
  fail "Lumbrel's window did not appear"
}

# ---------------------------------------------------------------- start-up
launch_ms() {
  "$out/wait-for-map" "$1" 5000 > "$out/launch.txt" &
  local waiter=$!
  "${@:2}" >/dev/null 2>&1 &
  local app=$!
  wait $waiter || fail "no window named $1 for ${*:2}"
  cat "$out/launch.txt"
  stop_program $app
}
echo "== start-up: launch to window mapped, $launches runs of each, taken in turn"
: > "$out/launch-bare.txt"; : > "$out/launch-lumbrel.txt"
for _ in $(seq 1 "$launches"); do
  launch_ms Lumbrel "$out/bare-window" >> "$out/launch-bare.txt"
  launch_ms Lumbrel "$build/lumbrel" "$disc" >> "$out/launch-lumbrel.txt"
done

# ---------------------------------------------------------------- controls
# Where the controls are, from the window as a screen reader sees it: at the
# window's first size, and with the window made as large as a 1024x576
# picture needs. Each is kept as control's middle from the window's top left,
# and the picture's size: NAME DX DY WIDTH HEIGHT.
echo "== finding the controls"
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$build/lumbrel" "$disc" >/dev/null 2>&1 &
probe=$!
window=$(lumbrel_window)
settle "$window"
controls() {
  find_controls Lumbrel 再生 次のチャプター タイトルメニュー 映像 > "$out/controls.txt" || fail "a control was not found"
  local x y; read -r x y _ _ < <(geometry "$window")
  awk -v x="$x" -v y="$y" '{print $1, int($2 + $4 / 2) - x, int($3 + $5 / 2) - y, $4, $5}' "$out/controls.txt" > "$1"
}
controls "$out/controls-first.txt"
read -r _ _ first_client_w first_client_h < <(geometry "$window")
read -r _ _ _ w h < <(grep '^映像 ' "$out/controls-first.txt")
client_w=$((first_client_w + picture_width - w))
client_h=$((first_client_h + picture_height - h))
xdotool windowsize --sync "$window" "$client_w" "$client_h"
settle "$window"
# The layout follows the resize on the window's own thread.
for _ in $(seq 1 50); do
  controls "$out/controls-large.txt"
  read -r _ _ _ w h < <(grep '^映像 ' "$out/controls-large.txt")
  [[ "$w $h" == "$picture_width $picture_height" ]] && break
  sleep 0.1
done
[[ "$w $h" == "$picture_width $picture_height" ]] || fail "the picture is ${w}x$h in a ${client_w}x$client_h window, not ${picture_width}x$picture_height"
stop_program $probe

# ---------------------------------------------------------------- playing
# The two points picture-watch reads in a picture of X Y W H on the screen.
points() { echo $(($1 + $3 / 2)) $(($2 + $4 / 2)) $(($1 + $3 * 875 / 1000)) $(($2 + $4 * 875 / 1000)); }
# Which chapter the picture at these points shows, from 0.
shown_chapter() {
  local chapter
  chapter=$(watch none "$@" "$any_chapter" 2000 | awk '{print $3}') || fail "no chapter's picture shows"
  (( chapter + 1 < ${#chapters[@]} )) || fail "the last chapter shows already: the title is too short for the bench"
  echo "$chapter"
}
# Waits for the next chapter to begin by itself, then a second more: a skip
# made just before a chapter's end would be timed by the chapter's own change.
from_chapter_start() {
  local chapter
  chapter=$(shown_chapter "$@")
  watch none "$@" "${chapters[$chapter + 1]}" 12000 >/dev/null || fail "the title does not play on into chapter $((chapter + 2))"
  sleep 1
}
# The picture's own X window inside Lumbrel's, where libVLC draws.
surface_size() { xwininfo -tree -id "$1" | awk '/^ +0x/ {print $(NF-1)}' | grep -o "^${picture_width}x${picture_height}+" | head -1; }

# Lumbrel in its window with the given video output, at the window's first
# size (first: the first picture only) or with a 1024x576 picture (large: the
# first picture; full: then CPU, memory, next chapter and full screen). Sets
# lumbrel_* figures.
play_lumbrel() {
  local output=$1 mode=$2 layout=large
  [[ $mode == first ]] && layout=first
  local play_dx play_dy next_dx next_dy menu_dx menu_dy picture_dx picture_dy area_w area_h
  read -r _ play_dx play_dy _ _ < <(grep '^再生 ' "$out/controls-$layout.txt")
  read -r _ menu_dx menu_dy _ _ < <(grep '^タイトルメニュー ' "$out/controls-$layout.txt")
  read -r _ next_dx next_dy _ _ < <(grep '^次のチャプター ' "$out/controls-$layout.txt")
  read -r _ picture_dx picture_dy area_w area_h < <(grep '^映像 ' "$out/controls-$layout.txt")
  # The picture: the disc's 16:9 in the middle of its area.
  local pw=$area_w ph=$((area_w * 9 / 16))
  if ((ph > area_h)); then ph=$area_h pw=$((area_h * 16 / 9)); fi
  LUMBREL_VIDEO_OUTPUT=$output "$build/lumbrel" "$disc" >/dev/null 2>&1 &
  app=$!
  local window x y
  window=$(lumbrel_window)
  if [[ $layout == large ]]; then xdotool windowsize --sync "$window" "$client_w" "$client_h"; fi
  settle "$window"
  # Where the window and its picture are now.
  local picture_x picture_y
  locate() {
    read -r x y _ _ < <(geometry "$window")
    picture_x=$((x + picture_dx - pw / 2)) picture_y=$((y + picture_dy - ph / 2))
  }
  locate
  # The engine helper is started once the window has been drawn.
  for _ in $(seq 1 100); do [[ -n "$(pgrep -P $app)" ]] && break; sleep 0.05; done
  sleep 1
  local first
  first=$(watch "click:$((x + play_dx)),$((y + play_dy))" $(points $picture_x $picture_y $pw $ph) \
          "$chapter_1" 15000) || fail "Play ($output) did not lead to the title's picture"
  lumbrel_first=$(echo "$first" | awk '{print $2}')
  lumbrel_first_coloured=$(echo "$first" | awk '{print $1}')
  if [[ $mode != full ]]; then
    # Once the title has played into its second chapter, the title menu's
    # button: the disc's menu, which leads into the title by itself after a
    # second, and the title's first picture again.
    watch none $(points $picture_x $picture_y $pw $ph) "$chapter_2" 15000 >/dev/null \
      || fail "the title ($output) does not play on into its second chapter"
    local again
    again=$(watch "click:$((x + menu_dx)),$((y + menu_dy))" $(points $picture_x $picture_y $pw $ph) "$chapter_1" 15000) \
      || fail "the title menu's button ($output) did not lead through the disc's menu to the title's picture"
    lumbrel_menu_title=$(echo "$again" | awk '{print $2}')
    stop_program $app
    return
  fi
  [[ -n "$(surface_size "$window")" ]] || fail "the picture's X window is not ${picture_width}x$picture_height"
  sleep 2
  local before_ticks before_ns before_switches
  before_ticks=$(cpu_ticks $app); before_switches=$(switches $app); sleep "$seconds"
  lumbrel_cpu=$(echo "($(cpu_ticks $app) - $before_ticks) / $ticks / $seconds" | bc -l)
  lumbrel_wakeups=$(echo "($(switches $app) - $before_switches) / $seconds" | bc -l)
  lumbrel_peak=$(peak_kb $app)
  lumbrel_window_peak=$(awk '/VmHWM/ {print $2}' "/proc/$app/status")
  lumbrel_pss=$(pss_kb $app)
  lumbrel_alone=$(alone_kb $app); lumbrel_alone_window=$("$out/resident-pages" $app || echo 0)
  # The next chapters, each from a moment into the last.
  lumbrel_jumps=()
  local chapter jump
  locate
  from_chapter_start $(points $picture_x $picture_y $pw $ph)
  for _ in 1 2 3; do
    locate
    chapter=$(shown_chapter $(points $picture_x $picture_y $pw $ph))
    jump=$(watch "click:$((x + next_dx)),$((y + next_dy))" $(points $picture_x $picture_y $pw $ph) \
           "${chapters[$chapter + 1]}" 5000) || fail "next chapter did not show chapter $((chapter + 2))"
    lumbrel_jumps+=("$(echo "$jump" | awk '{print $2}')")
    sleep 1.5
  done
  # Full screen from the command menu; the picture then fills the screen's width.
  locate
  xdotool mousemove $((x + picture_dx)) $((y + picture_dy)) click 3
  sleep 0.7
  xdotool key f
  local screen_w screen_h
  read -r _ _ screen_w screen_h < <(geometry root)
  local full_h=$((screen_w * 9 / 16))
  watch none $(points 0 $(((screen_h - full_h) / 2)) "$screen_w" "$full_h") "$any_chapter" 5000 >/dev/null \
    || fail "the command menu's full-screen item did not show the picture full screen"
  sleep 3
  lumbrel_full_peak=$(peak_kb $app)
  stop_program $app
}

# cvlc in its own window, or full screen, with the same video output.
cvlc_home=$(mktemp -d)
trap 'rm -rf "$cvlc_home"' EXIT
as_user=()
if [[ $(id -u) -eq 0 ]]; then chown nobody "$cvlc_home"; as_user=(runuser -u nobody --); fi
play_cvlc() {
  "${as_user[@]}" env HOME="$cvlc_home" DISPLAY="$DISPLAY" cvlc --no-one-instance "$@" "${output_options[@]}" \
    "dvd://$disc" >/dev/null 2>&1 &
  local runner=$! vlc="" window=""
  # As nobody, cvlc is runuser's child; else it is the program started.
  for _ in $(seq 1 100); do
    vlc=$(pgrep -x vlc -P $runner || true)
    [[ -z "$vlc" && "$(cat /proc/$runner/comm 2>/dev/null)" == vlc ]] && vlc=$runner
    [[ -n "$vlc" ]] && break; sleep 0.05
  done
  for _ in $(seq 1 100); do
    window=$(xdotool search --onlyvisible --name '^VLC media player$' 2>/dev/null | head -1 || true)
    [[ -n "$window" ]] && break; sleep 0.1
  done
  [[ -n "$vlc" && -n "$window" ]] || fail "cvlc did not open its window"
  local gx gy gw gh
  read -r gx gy gw gh < <(geometry "$window")
  watch none $(points $gx $gy $gw $gh) "$chapter_1" 15000 >/dev/null || fail "cvlc did not show the title"
  cvlc_size="${gw}x$gh"
  sleep 2
  local before
  before=$(cpu_ticks $vlc); sleep "$seconds"
  cvlc_cpu=$(echo "($(cpu_ticks $vlc) - $before) / $ticks / $seconds" | bc -l)
  cvlc_peak=$(peak_kb $vlc)
  cvlc_pss=$(pss_kb $vlc)
  cvlc_alone=$(alone_kb $vlc)
  kill $vlc 2>/dev/null || true; stop_program $runner
}

# libVLC alone with Lumbrel's options: CPU, memory, next chapter.
play_bare() {
  local commands; commands=$(mktemp -u); mkfifo "$commands"
  "$out/bare-player" "dvd://$disc" "$picture_width" "$picture_height" "${vlc_options[@]}" "${output_options[@]}" \
    "${media_options[@]}" \
    <"$commands" >"$out/bare.txt" 2>/dev/null &
  local bare=$!
  exec 7>"$commands"
  until grep -q playing "$out/bare.txt" 2>/dev/null; do sleep 0.05; done
  local window gx gy
  window=$(awk '{print $2}' "$out/bare.txt")
  read -r gx gy _ _ < <(geometry "$window")
  watch none $(points $gx $gy $picture_width $picture_height) "$chapter_1" 15000 >/dev/null \
    || fail "libVLC alone did not show the title"
  sleep 2
  local before
  before=$(cpu_ticks $bare); sleep "$seconds"
  bare_cpu=$(echo "($(cpu_ticks $bare) - $before) / $ticks / $seconds" | bc -l)
  bare_peak=$(peak_kb $bare)
  bare_pss=$(pss_kb $bare)
  bare_alone=$(alone_kb $bare)
  bare_jumps=()
  local chapter jump
  from_chapter_start $(points $gx $gy $picture_width $picture_height)
  for _ in 1 2 3; do
    chapter=$(shown_chapter $(points $gx $gy $picture_width $picture_height))
    jump=$(watch "write:$commands:next" $(points $gx $gy $picture_width $picture_height) "${chapters[$chapter + 1]}" 5000) \
      || fail "libVLC alone did not skip to chapter $((chapter + 2))"
    bare_jumps+=("$(echo "$jump" | awk '{print $2}')")
    sleep 1.5
  done
  echo quit >&7; exec 7>&-
  wait $bare 2>/dev/null || true
  rm -f "$commands"
}

files=(pss-lumbrel pss-cvlc cpu-lumbrel cpu-cvlc cpu-bare wakeups-playing mem-lumbrel mem-lumbrel-window mem-full mem-cvlc mem-cvlc-full
       mem-bare first-x11-large first-gl-large first-x11-first first-gl-first coloured-x11-large coloured-gl-large
       coloured-x11-first coloured-gl-first menu-x11-large menu-gl-large menu-x11-first menu-gl-first pss-bare alone-lumbrel alone-lumbrel-window alone-cvlc alone-bare jump-lumbrel jump-bare idle-lumbrel idle-bare wakeups-idle-lumbrel wakeups-idle-bare)
for file in "${files[@]}"; do : > "$out/$file.txt"; done
for run in $(seq 1 "$runs"); do
  echo "== playing, run $run of $runs"
  play_lumbrel auto full
  echo "$lumbrel_cpu" >> "$out/cpu-lumbrel.txt"; echo "$lumbrel_wakeups" >> "$out/wakeups-playing.txt"
  echo "$lumbrel_alone" >> "$out/alone-lumbrel.txt"; echo "$lumbrel_alone_window" >> "$out/alone-lumbrel-window.txt"
  echo "$lumbrel_peak" >> "$out/mem-lumbrel.txt"; echo "$lumbrel_window_peak" >> "$out/mem-lumbrel-window.txt"
  echo "$lumbrel_full_peak" >> "$out/mem-full.txt"
  printf '%s\n' "${lumbrel_jumps[@]}" >> "$out/jump-lumbrel.txt"
  for size in large first; do
    for output in x11 gl; do
      play_lumbrel $output $size
      echo "$lumbrel_first" >> "$out/first-$output-$size.txt"
      echo "$lumbrel_first_coloured" >> "$out/coloured-$output-$size.txt"
      echo "$lumbrel_menu_title" >> "$out/menu-$output-$size.txt"
    done
  done
  echo "$lumbrel_pss" >> "$out/pss-lumbrel.txt"
  play_cvlc; echo "$cvlc_cpu" >> "$out/cpu-cvlc.txt"; echo "$cvlc_peak" >> "$out/mem-cvlc.txt"; echo "$cvlc_pss" >> "$out/pss-cvlc.txt"
  echo "$cvlc_alone" >> "$out/alone-cvlc.txt"
  [[ "$cvlc_size" == "${picture_width}x$picture_height" ]] || fail "cvlc's window is $cvlc_size, not ${picture_width}x$picture_height"
  play_cvlc --fullscreen; echo "$cvlc_peak" >> "$out/mem-cvlc-full.txt"
  play_bare; echo "$bare_cpu" >> "$out/cpu-bare.txt"; echo "$bare_peak" >> "$out/mem-bare.txt"; echo "$bare_pss" >> "$out/pss-bare.txt"
  echo "$bare_alone" >> "$out/alone-bare.txt"
  printf '%s\n' "${bare_jumps[@]}" >> "$out/jump-bare.txt"
done

# ---------------------------------------------------------------- idle
# Share of a core and wake-ups (context switches) per second, the window up
# and nothing playing; Lumbrel's helper has started by then.
idle() {
  "$@" >/dev/null 2>&1 &
  local app=$!
  lumbrel_window >/dev/null
  sleep 3
  local before_ns before_switches
  before_ns=$(cpu_ns $app); before_switches=$(switches $app); sleep "$idle_seconds"
  idle_share=$(echo "($(cpu_ns $app) - $before_ns) / 10000000 / $idle_seconds" | bc -l)
  idle_wakeups=$(echo "($(switches $app) - $before_switches) / $idle_seconds" | bc -l)
  stop_program $app
}
for run in $(seq 1 "$runs"); do
  echo "== idle, run $run of $runs ($idle_seconds s each)"
  idle "$out/bare-window" --timer; echo "$idle_share" >> "$out/idle-bare.txt"; echo "$idle_wakeups" >> "$out/wakeups-idle-bare.txt"
  idle "$build/lumbrel" "$disc"; echo "$idle_share" >> "$out/idle-lumbrel.txt"; echo "$idle_wakeups" >> "$out/wakeups-idle-lumbrel.txt"
done

# ---------------------------------------------------------------- the table
m() { median < "$out/$1.txt"; }
s() { spread < "$out/$1.txt"; }
mb() { awk '{printf "%.0f\n", $1 / 1024}' "$out/$1.txt" > "$out/$1-mb.txt"; echo "$1-mb"; }
ratio() { echo "$1 / $2" | bc -l; }
verdict() { if (( $(echo "$1 <= $2" | bc -l) )); then echo "met"; else echo "NOT met"; fi; }
row() { # FIGURE LUMBREL REFERENCE RATIO GOAL VERDICT
  printf '%-31s | %-30s | %-38s | %-5s | %-9s | %s\n' "$@"
}
echo
echo "Lumbrel against its references: medians of $runs runs (spread in brackets); picture ${picture_width}x$picture_height"
echo "video output: ${output_options[*]:-OpenGL} (Lumbrel's choice on this display), cvlc and libVLC alone alike"
row "figure" "Lumbrel" "reference" "ratio" "goal" ""
row "------" "-------" "---------" "-----" "----" ""
r=$(ratio "$(m launch-lumbrel)" "$(m launch-bare)")
row "launch -> window" "$(printf '%.1f ms [%s]' "$(m launch-lumbrel)" "$(s launch-lumbrel)")" \
    "$(printf 'bare Qt window %.1f ms [%s]' "$(m launch-bare)" "$(s launch-bare)")" "$(printf '%.2f' "$r")" "<= 1.05" "$(verdict "$r" 1.05)"
r=$(ratio "$(m cpu-lumbrel)" "$(m cpu-bare)")
row "CPU playing (s/s)" "$(printf '%.3f [%.3f-%.3f]' "$(m cpu-lumbrel)" $(s cpu-lumbrel | tr - ' '))" \
    "$(printf 'libVLC alone %.3f [%.3f-%.3f]' "$(m cpu-bare)" $(s cpu-bare | tr - ' '))" "$(printf '%.2f' "$r")" "<= 1.02" "$(verdict "$r" 1.02)"
row "" "" "$(printf 'cvlc %.3f: ratio %.2f' "$(m cpu-cvlc)" "$(ratio "$(m cpu-lumbrel)" "$(m cpu-cvlc)")")" "" "" ""
lm=$(m "$(mb mem-lumbrel)"); cm=$(m "$(mb mem-cvlc)")
row "memory playing, peak (MB)" "$lm [$(s "$(mb mem-lumbrel)")], window $(m "$(mb mem-lumbrel-window)")" "cvlc $cm [$(s "$(mb mem-cvlc)")]" \
    "$(printf '%.2f' "$(ratio "$lm" "$cm")")" "<= 75 MB" "$(verdict "$lm" 75)"
row "" "" "libVLC alone $(m "$(mb mem-bare)") [$(s "$(mb mem-bare)")]" "" "" ""
# PSS divides each shared page among every process that maps it, other
# programs running at the time included: it moves with what else runs.
lp=$(m "$(mb pss-lumbrel)"); cp=$(m "$(mb pss-cvlc)")
row "  shared pages counted once" "PSS $lp [$(s "$(mb pss-lumbrel)")], window + helper" "cvlc $cp [$(s "$(mb pss-cvlc)")]" \
    "$(printf '%.2f' "$(ratio "$lp" "$cp")")" "<= 1.00" "$(verdict "$(ratio "$lp" "$cp")" 1.00)"
row "" "" "libVLC alone $(m "$(mb pss-bare)") [$(s "$(mb pss-bare)")]" "" "" ""
if (( $(m alone-lumbrel) > 0 )); then
  la=$(m "$(mb alone-lumbrel)"); ca=$(m "$(mb alone-cvlc)")
  row "  each page once, alone" "$la [$(s "$(mb alone-lumbrel)")], window $(m "$(mb alone-lumbrel-window)")" \
      "cvlc $ca [$(s "$(mb alone-cvlc)")]" "$(printf '%.2f' "$(ratio "$la" "$ca")")" "<= 1.00" "$(verdict "$(ratio "$la" "$ca")" 1.00)"
  row "" "" "libVLC alone $(m "$(mb alone-bare)") [$(s "$(mb alone-bare)")]" "" "" ""
fi
fm=$(m "$(mb mem-full)"); cf=$(m "$(mb mem-cvlc-full)")
row "memory in full screen (MB)" "$fm [$(s "$(mb mem-full)")]" "cvlc --fullscreen $cf [$(s "$(mb mem-cvlc-full)")]" \
    "$(printf '%.2f' "$(ratio "$fm" "$cf")")" "<= 80 MB" "$(verdict "$fm" 80)"
r=$(ratio "$(m idle-lumbrel)" "$(m idle-bare)")
row "idle, no disc (% of a core)" "$(printf '%.3f [%.3f-%.3f]' "$(m idle-lumbrel)" $(s idle-lumbrel | tr - ' '))" \
    "$(printf 'bare window+timer %.3f [%.3f-%.3f]' "$(m idle-bare)" $(s idle-bare | tr - ' '))" "$(printf '%.2f' "$r")" "<= 1.5" "$(verdict "$r" 1.5)"
row "  wake-ups per second" "$(printf '%.1f' "$(m wakeups-idle-lumbrel)")" "$(printf '%.1f' "$(m wakeups-idle-bare)")" "" "" ""
for size in large first; do
  label="first picture, Play -> title"; [[ $size == first ]] && label="  the same, window's first size"
  r=$(ratio "$(m first-x11-$size)" "$(m first-gl-$size)")
  row "$label" "$(printf 'X11 %.0f ms [%s]' "$(m first-x11-$size)" "$(s first-x11-$size)")" \
      "$(printf 'OpenGL %.0f ms [%s]' "$(m first-gl-$size)" "$(s first-gl-$size)")" "$(printf '%.2f' "$r")" "<= 1.10" "$(verdict "$r" 1.10)"
  row "  its colour, whole or not" "$(printf 'X11 %.0f ms' "$(m coloured-x11-$size)")" "$(printf 'OpenGL %.0f ms' "$(m coloured-gl-$size)")" "" "" ""
done
for size in large first; do
  label="title menu -> title's picture"; [[ $size == first ]] && label="  the same, window's first size"
  r=$(ratio "$(m menu-x11-$size)" "$(m menu-gl-$size)")
  row "$label" "$(printf 'X11 %.0f ms [%s]' "$(m menu-x11-$size)" "$(s menu-x11-$size)")" \
      "$(printf 'OpenGL %.0f ms [%s]' "$(m menu-gl-$size)" "$(s menu-gl-$size)")" "$(printf '%.2f' "$r")" "<= 1.10" "$(verdict "$r" 1.10)"
done
r=$(ratio "$(m jump-lumbrel)" "$(m jump-bare)")
row "next chapter -> its picture" "$(printf '%.0f ms [%s]' "$(m jump-lumbrel)" "$(s jump-lumbrel)")" \
    "$(printf 'libVLC alone %.0f ms [%s]' "$(m jump-bare)" "$(s jump-bare)")" "$(printf '%.2f' "$r")" "<= 250 ms" "$(verdict "$(m jump-lumbrel)" 250)"
echo
echo "playing: Lumbrel's two processes switch $(printf '%.0f' "$(m wakeups-playing)") times a second; the figures of every run are in $out"
