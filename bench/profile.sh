#!/usr/bin/env bash
# Where Lumbrel's time, wake-ups and memory go, for each of its two processes
# (the window and the engine helper), idle (the window up, no disc playing)
# or playing the benchmark disc's title, on a private display and session bus:
#  - per thread: CPU ms per second and wake-ups (context switches) per second,
#  - system calls (strace -c -f), in a pass of their own as strace slows them,
#  - where the CPU goes (perf, software clock) when perf works here,
#  - resident memory by mapping (smaps), and the libVLC plugins loaded.
#
#   bench/profile.sh idle|playing [SECONDS]      (default 10), after a build
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BENCH_BUILD:-$here/build}
# Every launch plays the disc from its start: no place of a disc is kept
# (a state folder that cannot be made; the program plays on without it).
export XDG_STATE_HOME=/dev/null
mode=${1:?usage: profile.sh idle|playing [SECONDS]}
seconds=${2:-10}
if [[ -z "${BENCH_INSIDE:-}" ]]; then
  export BENCH_INSIDE=1
  exec dbus-run-session -- bash "$here/tests/with-private-display.sh" bash "${BASH_SOURCE[0]}" "$@" 2> >(grep -v '^dbus-daemon' >&2)
fi
disc="$build/discs/bench"
bash "$here/scripts/discs/bench.sh" "$disc"

"$build/lumbrel" "$disc" >/dev/null 2>&1 &
app=$!
trap 'kill $app 2>/dev/null || true; wait $app 2>/dev/null || true' EXIT
window=$(xdotool search --sync --onlyvisible --name '^Lumbrel$' | head -1)
sleep 2
helper=$(pgrep -P $app)
if [[ $mode == playing ]]; then
  # Play from the command menu, opened by a right click in the window's middle.
  read -r x y w h < <(xwininfo -id "$window" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}')
  xdotool mousemove $((x + w / 2)) $((y + h / 3)) click 3
  sleep 0.7
  xdotool key s
  sleep 4
fi

threads() { # PID: TID NAME CPU_NS SWITCHES
  local task
  for task in /proc/"$1"/task/*; do
    printf '%s %s %s %s\n' "${task##*/}" "$(tr ' ' _ < "$task/comm")" "$(awk '{print $1}' "$task/schedstat")" \
      "$(awk '/ctxt_switches/ {s += $2} END {print s}' "$task/status")"
  done 2>/dev/null
}
declare -A name=([$app]=window [$helper]=helper)
for pid in $app $helper; do threads $pid | sort > "/tmp/profile-$pid.before"; done
sleep "$seconds"
for pid in $app $helper; do
  threads $pid | sort > "/tmp/profile-$pid.after"
  echo "== ${name[$pid]} ($pid), $mode: per thread over $seconds s (threads that ended meanwhile are not counted)"
  join "/tmp/profile-$pid.before" "/tmp/profile-$pid.after" | awk -v s="$seconds" '
    { cpu = ($6 - $3) / 1e6 / s; sw = ($7 - $4) / s; tc += cpu; ts += sw
      if (cpu > 0.05 || sw > 0.1) printf "  %-18s %8.2f ms/s %8.1f switches/s\n", $2, cpu, sw }
    END { printf "  %-18s %8.2f ms/s %8.1f switches/s\n", "all", tc, ts }'
  rm -f "/tmp/profile-$pid.before" "/tmp/profile-$pid.after"
done

for pid in $app $helper; do
  echo "== ${name[$pid]}: system calls over $seconds s"
  { timeout -s INT "$seconds" strace -c -f -p "$pid" 2>&1 || true; } | grep -v '^strace: Process' | awk 'NR <= 14'
done

if perf stat -e cpu-clock true >/dev/null 2>&1; then
  for pid in $app $helper; do
    echo "== ${name[$pid]}: where the CPU goes (perf, cpu-clock), by library"
    perf record -q -F 499 -e cpu-clock -g -o "/tmp/profile-$pid.perf" -p "$pid" -- sleep "$seconds" >/dev/null 2>&1
    { perf report -q -i "/tmp/profile-$pid.perf" --no-children --sort dso -g none 2>/dev/null || true; } \
      | awk 'NF && $1 ~ /%/' | head -12 || true
    echo "   by function"
    { perf report -q -i "/tmp/profile-$pid.perf" --no-children --sort dso,sym -g none 2>/dev/null || true; } \
      | awk 'NF && $1 ~ /%/' | head -15 || true
    rm -f "/tmp/profile-$pid.perf"
  done
fi

for pid in $app $helper; do
  echo "== ${name[$pid]}: $(ls /proc/$pid/task | wc -l) threads; resident memory $(awk '/VmRSS/ {print $2, $3}' /proc/$pid/status) (peak $(awk '/VmHWM/ {print $2, $3}' /proc/$pid/status)), by mapping"
  awk '
    /^[0-9a-f]+-[0-9a-f]+ / { path = NF >= 6 ? $6 : "[anonymous]"; next }
    /^Rss:/ { rss[path] += $2 }
    /^Pss:/ { pss[path] += $2 }
    END { for (p in rss) if (rss[p] >= 256) printf "  %7d kB rss %7d kB pss  %s\n", rss[p], pss[p], p }' "/proc/$pid/smaps" \
    | sort -rn | head -25 || true
  plugins=$(grep -o '/vlc/plugins/[^ ]*' "/proc/$pid/maps" | sort -u || true)
  if [[ -n "$plugins" ]]; then
    echo "   libVLC plugins mapped: $(echo "$plugins" | wc -l): $(echo "$plugins" | xargs -n1 basename | sed 's/_plugin.so//' | tr '\n' ' ')"
  fi
done
