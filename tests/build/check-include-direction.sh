#!/usr/bin/env bash
# Builds the include probes: an allowed include must build, a forbidden one
# must fail because the header cannot be found from there. Also refuses
# includes that climb out of their folder with "../".
#   check-include-direction.sh BUILD_DIR SOURCE_DIR allowed:TARGET|forbidden:TARGET...
set -uo pipefail
build=$1 sources=$2
shift 2
status=0
if grep -rnE '#include +"\.\./' "$sources"; then
  echo "includes that climb out of their folder" >&2
  status=1
fi
for probe in "$@"; do
  verdict=${probe%%:*} target=${probe#*:}
  output=$(cmake --build "$build" --target "$target" 2>&1)
  built=$?
  if [[ $verdict == allowed && $built -ne 0 ]]; then
    echo "$target: an allowed include does not build:" >&2
    echo "$output" >&2
    status=1
  elif [[ $verdict == forbidden && ( $built -eq 0 || "$output" != *"No such file or directory"* ) ]]; then
    echo "$target: a forbidden include was not refused for want of the header:" >&2
    echo "$output" >&2
    status=1
  else
    echo "$target: $verdict, as it should be"
  fi
done
exit $status
