#!/usr/bin/env bash
# Runs a command with a PulseAudio server of its own, on a private runtime
# folder: its one sink a null sink named "rec", whose monitor the command
# records (parec -d rec.monitor). PULSE_SERVER points the command and its
# children there; no sound server of the user's is used or touched.
set -euo pipefail

runtime=$(mktemp -d)
mkdir -p "$runtime/pulse"
socket="$runtime/pulse/native"
HOME="$runtime" XDG_RUNTIME_DIR="$runtime" pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
  --log-target=file:"$runtime/pulseaudio.log" \
  -L "module-null-sink sink_name=rec rate=48000" \
  -L "module-native-protocol-unix socket=$socket auth-anonymous=1" &
server=$!
cleanup() { kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -rf "$runtime"; }
trap cleanup EXIT
export PULSE_SERVER="unix:$socket"

# Wait until the server answers.
for _ in $(seq 1 100); do
  pactl info >/dev/null 2>&1 && break
  sleep 0.05
done
pactl info >/dev/null || { echo "with-sound-server.sh: PulseAudio did not start" >&2; cat "$runtime/pulseaudio.log" >&2; exit 1; }
"$@"
