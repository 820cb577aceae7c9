#!/usr/bin/env bash
# The damaged-disc corpus: copies of the authored disc with random bytes
# written into their navigation files (the IFO files and, the same way, their
# BUP backups), each played once through the engine helper as the window
# plays it. A disc's number fixes its random numbers, so disc 123 is the same
# disc on every machine and every run.
#
#   run-corpus.sh BUILD_DIR [FIRST [COUNT]]      (default: discs 0 to 299)
#
# Needs an X display: tests/with-private-display.sh gives it a private one.
# Prints what the user would get from each disc: its picture, a failure text,
# or the helper ended (crashed, or stuck and ended by the window). Fails when
# a disc leaves the user with nothing: no picture and no word, a picture the
# engine does not report as playing, or a helper that does not end cleanly.
set -euo pipefail

build=$(cd "${1:?usage: run-corpus.sh BUILD_DIR [FIRST [COUNT]]}" && pwd)
first=${2:-0}
count=${3:-300}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
discs="$build/discs"
corpus="$build/corpus"
driver="$build/engine-driver"
helper="$build/lumbrel-engine"

bash "$here/scripts/author-disc.sh" "$discs"
mkdir -p "$corpus"

python3 - "$discs/folder/VIDEO_TS" "$corpus" "$first" "$count" <<'PY'
import os, random, sys

source, corpus, first, count = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
navigation = ["VIDEO_TS.IFO", "VTS_01_0.IFO"]
# Raised whenever the way discs are damaged changes, so old copies are remade.
generation = "2"

for number in range(first, first + count):
    disc = os.path.join(corpus, f"disc-{number:03d}")
    video_ts = os.path.join(disc, "VIDEO_TS")
    done = os.path.join(disc, ".done")
    if os.path.exists(done) and open(done).read() == generation:
        continue
    os.makedirs(video_ts, exist_ok=True)
    for name in os.listdir(source):
        target = os.path.join(video_ts, name)
        if os.path.exists(target):
            os.remove(target)
        if name.endswith(".VOB"):
            os.link(os.path.join(source, name), target)  # the pictures stay whole
        else:
            with open(os.path.join(source, name), "rb") as original, open(target, "wb") as copy:
                copy.write(original.read())
    numbers = random.Random(number)
    chosen = numbers.choice([navigation[:1], navigation[1:], navigation])
    for name in chosen:
        path = os.path.join(video_ts, name)
        with open(path, "rb") as file:
            data = bytearray(file.read())
        # Most of a navigation file is padding; the bytes go where its tables
        # are, next to bytes that are set.
        used = [index for index, byte in enumerate(data) if byte]
        for _ in range(numbers.randint(1, 8)):
            position = min(max(numbers.choice(used) + numbers.randint(-8, 8), 0), len(data) - 1)
            data[position] = numbers.randrange(256)
        # The backup the same, or the reader would fall back on it.
        for target in (path, path[:-4] + ".BUP"):
            with open(target, "wb") as file:
                file.write(data)
    with open(done, "w") as file:
        file.write(generation)
PY

declare -A tally=()
bad=()
log="$corpus/last-run.log"
: >"$log"
for number in $(seq "$first" $((first + count - 1))); do
  disc=$(printf '%s/disc-%03d' "$corpus" "$number")
  status=0
  outcome=$(timeout 120 "$driver" play "$helper" "$disc" 2>>"$log") || status=$?
  if ((status == 124)); then outcome="driver-timeout"; fi
  [[ -n "$outcome" ]] || outcome="driver-failed ($status)"
  printf 'disc-%03d  %s\n' "$number" "$outcome"
  tally[${outcome%%:*}]=$((${tally[${outcome%%:*}]:-0} + 1))
  if ((status != 0)); then bad+=("$(printf 'disc-%03d' "$number"): $outcome"); fi
done

echo "== $count discs from disc-$(printf '%03d' "$first")"
for kind in "${!tally[@]}"; do printf '%5d  %s\n' "${tally[$kind]}" "$kind"; done | sort -rn
if ((${#bad[@]})); then
  echo "== discs that leave the user with nothing: ${#bad[@]}"
  printf '  %s\n' "${bad[@]}"
  exit 1
fi
echo "== every disc shows a picture or says why not"
