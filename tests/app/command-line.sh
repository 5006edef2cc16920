#!/usr/bin/env bash
# The program itself with no display at all: --version, --help and a wrong
# option answer and end before the application object (which would need a
# display) exists.
#   command-line.sh PROGRAM
set -euo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$*" >&2; exit 1; }

run() {
  status=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$work" "$program" "$@" >"$work/out" 2>"$work/err" || status=$?
}

run --version
[[ $status == 0 ]] || fail "--version: status $status; $(cat "$work/err")"
[[ $(cat "$work/out") == "Voxtrope 1.0.0" ]] || fail "--version printed: $(cat "$work/out")"
[[ ! -s $work/err ]] || fail "--version wrote to standard error: $(cat "$work/err")"

run --help
[[ $status == 0 ]] || fail "--help: status $status"
head -n1 "$work/out" | grep -qx 'Usage: voxtrope \[options\] \[file…\]' || fail "--help printed: $(cat "$work/out")"

run --no-such-option picture.png
[[ $status == 2 ]] || fail "a wrong option: status $status"
[[ ! -s $work/out ]] || fail "a wrong option wrote to standard output: $(cat "$work/out")"
head -n1 "$work/err" | grep -qx "voxtrope: Unknown option 'no-such-option'." || fail "a wrong option said: $(cat "$work/err")"
grep -q '^Usage: voxtrope' "$work/err" || fail "a wrong option gave no usage: $(cat "$work/err")"
# FFmpeg's libraries, with the codecs they need, are mapped when the first
# movie is made, not by every start (a second start included).
env LD_TRACE_LOADED_OBJECTS=1 "$program" >"$work/libraries"
grep -q 'libQt6Core' "$work/libraries" || fail "the loader listed no libraries: $(cat "$work/libraries")"
! grep -E 'lib(avcodec|avformat|avutil|swscale)\.so' "$work/libraries" ||
  fail "the program maps FFmpeg's libraries when it starts"

echo "--version, --help and a wrong option answer without a display; FFmpeg is not mapped at start"
