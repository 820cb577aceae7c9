#!/usr/bin/env bash
# Installs the Debian packages Lumbrel needs to build, run and test (with sudo
# when not root; only what is missing), then configures and builds it.
#   setup.sh [--tests]
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$here/build"

# shellcheck source=packages.sh
source "$here/scripts/packages.sh"
if [[ "${1:-}" == "--tests" ]]; then
  install_packages build tests
else
  install_packages build
fi

testing=OFF
if [[ "${1:-}" == "--tests" ]]; then testing=ON; fi
cmake -S "$here" -B "$build" -G Ninja -DBUILD_TESTING="$testing" >/dev/null
cmake --build "$build"
