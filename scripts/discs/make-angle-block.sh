#!/usr/bin/env bash
# Makes cells of title set 1's first program chain an angle block, as the
# navigation data of a multi-angle disc has it (non-seamless, not
# interleaved): the block's cells marked first, in and last of an angle
# block, the title of that chain given as many angles as the block has cells,
# and the chain's playing time that of one angle. The IFO files and their
# backups alike.
#
#   make-angle-block.sh VIDEO_TS FIRST_CELL CELLS
set -euo pipefail

video_ts=${1:?usage: make-angle-block.sh VIDEO_TS FIRST_CELL CELLS}
first=${2:?}
cells=${3:?}

u8() { od -An -tu1 -j "$2" -N1 "$1" | tr -d ' '; }
u16() { echo $(( $(u8 "$1" "$2") << 8 | $(u8 "$1" $(($2 + 1))) )); }
u32() { echo $(( $(u16 "$1" "$2") << 16 | $(u16 "$1" $(($2 + 2))) )); }
put8() { printf "\\x$(printf %02x "$3")" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none; }
bcd() { echo $(( ($1 >> 4) * 10 + ($1 & 15) )); }
tobcd() { echo $(( ($1 / 10) << 4 | ($1 % 10) )); }

# A playing time (BCD hours, minutes, seconds, frames with the rate in the
# frames' two high bits) in frames, at 30 frames a second.
frames_at() {
  local file=$1 at=$2
  local hours minutes seconds frames
  hours=$(bcd "$(u8 "$file" "$at")"); minutes=$(bcd "$(u8 "$file" $((at + 1)))")
  seconds=$(bcd "$(u8 "$file" $((at + 2)))"); frames=$(bcd $(( $(u8 "$file" $((at + 3))) & 63 )))
  echo $(( ((hours * 60 + minutes) * 60 + seconds) * 30 + frames ))
}
put_time() { # put_time FILE AT FRAMES RATE_BITS
  local file=$1 at=$2 total=$3 rate=$4
  put8 "$file" "$at" "$(tobcd $((total / 108000)))"
  put8 "$file" $((at + 1)) "$(tobcd $((total / 1800 % 60)))"
  put8 "$file" $((at + 2)) "$(tobcd $((total / 30 % 60)))"
  put8 "$file" $((at + 3)) $(( $(tobcd $((total % 30))) | rate ))
}

for ifo in "$video_ts/VTS_01_0.IFO" "$video_ts/VTS_01_0.BUP"; do
  pgcit=$(( $(u32 "$ifo" $((0xCC))) * 2048 ))
  pgc=$(( pgcit + $(u32 "$ifo" $((pgcit + 12))) ))
  nr_of_cells=$(u8 "$ifo" $((pgc + 3)))
  playback=$(( pgc + $(u16 "$ifo" $((pgc + 0xE8))) ))
  total=0
  for cell in $(seq 1 "$nr_of_cells"); do
    entry=$(( playback + (cell - 1) * 24 ))
    if ((cell >= first && cell < first + cells)); then
      # block mode (first 1, in 2, last 3) and block type 1 (angle) in the
      # high nibble; non-seamless, not interleaved in the low bits.
      mode=2
      ((cell == first)) && mode=1
      ((cell == first + cells - 1)) && mode=3
      flags=$(( (mode << 6) | (1 << 4) | ($(u8 "$ifo" "$entry") & 0x0A) ))
      put8 "$ifo" "$entry" "$flags"
      ((cell != first)) && continue
    fi
    total=$((total + $(frames_at "$ifo" $((entry + 4)))))
  done
  put_time "$ifo" $((pgc + 4)) "$total" $(( $(u8 "$ifo" $((pgc + 7))) & 0xC0 ))
done

for ifo in "$video_ts/VIDEO_TS.IFO" "$video_ts/VIDEO_TS.BUP"; do
  titles=$(( $(u32 "$ifo" $((0xC4))) * 2048 ))
  put8 "$ifo" $((titles + 8 + 1)) "$cells"
done
