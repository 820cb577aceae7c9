#!/usr/bin/env bash
# Sets up and builds Lumbrel, authors the demo disc once, and starts the
# player on it.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$here/scripts/setup.sh"
bash "$here/scripts/author-disc.sh" "$here/build/discs"
echo "run-demo.sh: starting Lumbrel on the demo disc ($here/build/discs/folder)" >&2
exec "$here/build/lumbrel" "$here/build/discs/folder"
