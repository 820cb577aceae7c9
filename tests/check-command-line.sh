#!/usr/bin/env bash
# Runs a Lumbrel program's command line with no display at all: --help and
# --version print on standard output and succeed, a wrong command line prints
# the reason and a line pointing to --help on standard error and ends with
# status 2, and a right one says that there is no X display, naming it, and
# ends with 1.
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
  grep -q '^lumbrel: ' <(head -1 "$work/err") || fail "'$wrong' gave no reason: $(cat "$work/err")"
  [[ $(sed -n 2p "$work/err") == "Try 'lumbrel --help' for more information." ]] ||
    fail "'$wrong' did not point to --help: $(cat "$work/err")"
  [[ $(wc -l <"$work/err") -eq 2 ]] || fail "'$wrong' wrote more than two lines: $(cat "$work/err")"
done
no_display='X ディスプレイに接続できません。'
run 1
grep -qF "$no_display" "$work/err" || fail "without a display it said: $(cat "$work/err")"
grep -qF 'DISPLAY' "$work/err" || fail "without a display it did not say which: $(cat "$work/err")"
DISPLAY=:54321 WAYLAND_DISPLAY=wayland-54321 QT_QPA_PLATFORM=wayland run 1 film.iso
grep -qF "$no_display (DISPLAY=:54321)" "$work/err" || fail "with an unreachable display it said: $(cat "$work/err")"
[[ $(wc -l <"$work/err") -eq 1 ]] || fail "more than the one line on standard error: $(cat "$work/err")"
echo "check-command-line: $program answers --help, --version, wrong command lines and no display"
