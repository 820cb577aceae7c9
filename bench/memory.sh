#!/usr/bin/env bash
# The engine helper's memory over many Stop/Play cycles and many
# root-menu/title-menu cycles on the authored disc (goal: 20 MB of growth or
# less for each), driven through the protocol by build/engine-driver on a
# private X display. Run after a build (scripts/setup.sh).
#   bench/memory.sh [CYCLES] [HELPER]     (default: 200, build/lumbrel-engine)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$here/build"
cycles=${1:-200}
helper=${2:-$build/lumbrel-engine}
bash "$here/scripts/author-disc.sh" "$build/discs"
report=$(mktemp)
trap 'rm -f "$report"' EXIT
bash "$here/tests/with-private-display.sh" \
  "$build/engine-driver" memory "$helper" "$build/discs/folder" "$cycles" 2>/dev/null | tee "$report"
goal_kb=$((20 * 1024))
awk -v goal="$goal_kb" '
  /^stop-play/ { if (!sp0) sp0 = $4; sp = $4 }
  /^menus/     { if (!m0) m0 = $4; m = $4 }
  END {
    printf "stop/play  %d -> %d MB (%+.1f MB)\n", sp0 / 1024, sp / 1024, (sp - sp0) / 1024
    printf "menus      %d -> %d MB (%+.1f MB, first showing included)\n", m0 / 1024, m / 1024, (m - m0) / 1024
    ok = (sp - sp0 <= goal) && (m - m0 <= goal)
    print ok ? "within the 20 MB goal" : "over the 20 MB goal"
    exit ok ? 0 : 1
  }' "$report"
