#!/usr/bin/env bash
# The program ended by a signal, on a real X server, with real processes:
#   - twenty runs, each with a picture open, ended by SIGTERM, SIGINT or
#     SIGHUP (some while a message is up, some just after Select All and
#     Convert Picture were typed): each ends with status 0 at once, and
#     leaves no socket and no temporary file; its settings are written.
#     (AppTest's StartUp.SignalEndsTheRunAsQuitDoesWithoutQuestions has a
#     picture with unsaved changes: no question is asked);
#   - the temporary files of a program killed outright (SIGKILL) stay while
#     another program of the user's runs, and the next start after that
#     removes them.
#   end-on-signal.sh PROGRAM
# Needs Xvfb, x11-utils, xdotool and python3 (scripts/install-deps).
set -euo pipefail
program=$1
source "$(dirname "${BASH_SOURCE[0]}")/../support/x-server.sh"
startXServer
socket=$XDG_RUNTIME_DIR/voxtrope--_${DISPLAY#:}.socket
scratch=$TMPDIR/voxtrope-$(id -u)
settings=$HOME/.local/share/Voxtrope/Voxtrope.ini

mkdir -p "$work/pictures"
python3 - "$work/pictures/picture.bmp" <<'PY'
import struct, sys
width, height = 160, 120
row = (width * 3 + 3) & ~3
pixels = b"".join(bytes([40, 90, 200]) * width + bytes(row - width * 3) for _ in range(height))
header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
open(sys.argv[1], "wb").write(header + info + pixels)
PY
echo "not a picture" >"$work/pictures/text.png"

temporaryFiles() { find "$TMPDIR" -mindepth 1 -not -path "$scratch" | wc -l; }
pictureShown() { xwininfo -root -tree 2>/dev/null | grep -q '"Untitled": ("voxtrope"'; }
# A message box carries the program's name as its title, as the palette does.
messageShown() {
  local id shown=0
  for id in $(xwininfo -root -tree 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) "Voxtrope": ("voxtrope".*/\1/p'); do
    xwininfo -id "$id" | grep -q 'Map State: IsViewable' && shown=$((shown + 1))
  done
  ((shown >= 2))
}
programWithPicture() { paletteShown && [[ -S $socket ]] && pictureShown && (($(temporaryFiles) == 2)); }

signals=(TERM INT HUP)
for run in $(seq 1 20); do
  signal=${signals[run % 3]}
  "$program" "$work/pictures/picture.bmp" >"$work/run-$run.log" 2>&1 &
  pid=$!
  pids+=($pid)
  waitFor 60 "run $run: the program with its picture and two temporary files" programWithPicture
  rm -f "$settings"
  case $((run % 4)) in
    1)  # a message up (a file that is no picture, handed over)
      timeout 60 "$program" "$work/pictures/text.png" >"$work/run-$run-handover.log" 2>&1
      waitFor 60 "run $run: the message about the file that is no picture" messageShown
      ;;
    2)  # Select All and Convert Picture, by their keys
      xdotool windowfocus --sync "$palette" key --delay 50 ctrl+a ctrl+r
      ;;
  esac
  kill "-$signal" "$pid"
  status=0
  timeout 60 tail --pid="$pid" -f /dev/null || { echo "run $run: SIG$signal did not end the program" >&2; exit 1; }
  wait "$pid" || status=$?
  ((status == 0)) || { echo "run $run: SIG$signal ended the program with status $status" >&2; exit 1; }
  [[ ! -e $socket ]] || { echo "run $run: SIG$signal left the socket" >&2; exit 1; }
  (($(temporaryFiles) == 0)) || { echo "run $run: SIG$signal left temporary files: $(find "$TMPDIR" -mindepth 1)" >&2; exit 1; }
  [[ -s $settings ]] || { echo "run $run: SIG$signal ended the program without writing its settings" >&2; exit 1; }
done
echo "Twenty runs ended by SIGTERM, SIGINT and SIGHUP: no socket, no temporary file left, settings written"

# ---- A program killed outright ------------------------------------------------
"$program" "$work/pictures/picture.bmp" >"$work/killed.log" 2>&1 &
killed=$!
pids+=($killed)
waitFor 60 "the program to be killed, with its picture" programWithPicture
kill -KILL "$killed"
wait "$killed" 2>/dev/null || true
noWindows() { (($(xwininfo -root -tree | grep -c '("voxtrope"' || true) == 0)); }
waitFor 30 "the killed program's windows to go" noWindows
[[ -S $socket ]] || { echo "the killed program left no socket" >&2; exit 1; }
leftovers=$(find "$scratch" -mindepth 1 | sort)
(($(echo "$leftovers" | wc -l) == 2)) || { echo "the killed program left no temporary files to test with" >&2; exit 1; }

# Another program of the user's with a picture (no display of its own: it
# shares nothing with the next start but the user).
"$program" -platform offscreen "$work/pictures/picture.bmp" >"$work/offscreen.log" 2>&1 &
other=$!
pids+=($other)
waitFor 60 "the other program's temporary files" bash -c "(( \$(find '$scratch' -mindepth 1 | wc -l) == 4 ))"
"$program" >"$work/beside.log" 2>&1 &
beside=$!
pids+=($beside)
# The palette shows once the start has decided about the leftovers.
waitFor 60 "a start while the other program runs" paletteShown
for file in $leftovers; do
  [[ -e $file ]] || { echo "a start removed $file while another program of the user's ran" >&2; exit 1; }
done
kill -TERM "$other" "$beside"
for pid in "$other" "$beside"; do
  status=0
  wait "$pid" || status=$?
  ((status == 0)) || { echo "a program ended by SIGTERM ($([[ $pid == "$other" ]] && echo offscreen || echo beside)) ended with status $status" >&2; exit 1; }
done

"$program" >"$work/next.log" 2>&1 &
next=$!
pids+=($next)
waitFor 30 "the earlier program's windows to go" noWindows
waitFor 60 "the next start" paletteShown
remaining=$(find "$scratch" -mindepth 1)
[[ -z $remaining ]] || { echo "the next start left what the killed program left: $remaining" >&2; exit 1; }
kill -TERM "$next"
wait "$next"
echo "A killed program's temporary files: kept while another program ran, removed by the next start"
