#!/usr/bin/env bash
# Sets up and builds Lumbrel with its tests, and runs every test.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$here/scripts/setup.sh" --tests
cd "$here/build"
ctest --output-on-failure
