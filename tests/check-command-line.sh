#!/usr/bin/env bash
# Runs a Lumbrel program's command line with no display at all: --help and
# --version print on standard output and succeed, a wrong command line prints
# the reason and the usage on standard error and ends with status 2.
#   check-command-line.sh PROGRAM
set -uo pipefail
program=$1
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "check-command-line: $*" >&2; exit 1; }

# run EXPECTED_STATUS ARGUMENT...: runs the program, its output in $work.
run() {
  local expected=$1 status
  shift
  timeout 20 "$program" "$@" >"$work/out" 2>"$work/err"
  status=$?
  [[ $status -eq $expected ]] || fail "'$*' ended with $status, not $expected: $(cat "$work/err")"
}

run 0 --help
grep -q '^Usage: lumbrel ' "$work/out" || fail "--help printed no usage"
grep -q 'LUMBREL_VIDEO_OUTPUT=auto|gl|x11' "$work/out" || fail "--help does not name LUMBREL_VIDEO_OUTPUT"
[[ ! -s "$work/err" ]] || fail "--help wrote to standard error: $(cat "$work/err")"

run 0 --version
grep -Eq '^Lumbrel [0-9]+(\.[0-9]+)+$' <(head -1 "$work/out") || fail "--version printed: $(head -1 "$work/out")"

for wrong in "--no-such-option" "-odd-name" "one.iso two.iso"; do
  # shellcheck disable=SC2086 # the two discs are two words
  run 2 $wrong
  [[ ! -s "$work/out" ]] || fail "'$wrong' wrote to standard output"
  grep -q '^lumbrel: ' "$work/err" || fail "'$wrong' gave no reason"
  grep -q '^Usage: lumbrel ' "$work/err" || fail "'$wrong' printed no usage on standard error"
done
echo "check-command-line: $program answers --help, --version and wrong command lines"
