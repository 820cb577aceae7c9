#!/usr/bin/env bash
# The window comes before the desktop's services: at the moment it is mapped
# the program has loaded neither the XInput nor the X screensaver library and
# holds no name on the session bus; once its first frame is drawn the media
# controls are on the bus and the screensaver's library is loaded.
#   check-startup.sh STOP_AT_MAP PROGRAM DISC
set -uo pipefail
stop_at_map=$1 program=$2 disc=$3
fail() { echo "check-startup: $*" >&2; exit 1; }
owned() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.mpris.MediaPlayer2.lumbrel | grep -q 'boolean true'
}
libraries() { grep -oE '[^/]+\.so[.0-9]*$' "/proc/$1/maps" | sort -u; }

trap '' PIPE
pid=""
coproc stopper { "$stop_at_map" Lumbrel "$program" "$disc" 2>/dev/null; }
stopper_pid=$stopper_PID
go_on() { echo go >&"${stopper[1]}"; } 2>/dev/null
# The program ended, and the stopper with it once it is let go.
cleanup() { if [[ -n $pid ]]; then kill "$pid"; go_on; fi 2>/dev/null; wait "$stopper_pid" 2>/dev/null; }
trap cleanup EXIT
read -r -t 30 pid <&"${stopper[0]}" || fail "no window came"

# As the window maps.
at_map=$(libraries "$pid")
for library in libXi.so libXss.so; do
  ! grep -q "^$library" <<<"$at_map" || fail "$library was loaded before the window came"
done
! owned || fail "the media controls were on the bus before the window came"
go_on

# And soon after.
for _ in $(seq 1 200); do
  owned && libraries "$pid" | grep -q '^libXss.so' && exit 0
  sleep 0.05
done
owned || fail "the media controls never came on the bus"
fail "the X screensaver library was never loaded"
