#!/usr/bin/env bash
# Second starts of the program on a real X server managed by openbox, with
# real processes:
#   - a second start with a file hands it to the running program, which
#     opens it, and ends with status 0; without a file it only shows the
#     running palette, minimised or not, restored and raised; one program
#     is left;
#   - against a stopped program a second start gives up after 10 s with
#     status 1, and when the program goes on it does not open the file;
#   - peers that send nothing, garbage or a path past the size limit leave
#     the running program answering; those that sent a message are
#     answered "N", not just cut off;
#   - the socket of a program that was killed is replaced by the next start.
# (Two starts at the same moment and an exit racing a start are shown step
# by step in InstanceChannelTest, with its hooks.)
# Prints how long a second start takes to hand its file over (its whole
# run) and until the picture window shows the file.
#   second-start.sh PROGRAM
# Needs Xvfb, openbox, x11-utils, xdotool and python3 (scripts/install-deps).
set -euo pipefail
program=$1
source "$(dirname "${BASH_SOURCE[0]}")/../support/x-server.sh"
startXServer
openbox --sm-disable >"$work/windowmanager.log" 2>&1 &
pids+=($!)
windowManagerRuns() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }
waitFor 60 "the window manager" windowManagerRuns
socket=$XDG_RUNTIME_DIR/voxtrope--_${DISPLAY#:}.socket

# Two pictures whose windows tell them apart: a window is its picture plus
# a 16-pixel band each way.
bmp() {
  python3 - "$@" <<'PY'
import struct, sys
path, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
row = (width * 3 + 3) & ~3
pixels = b"".join(bytes([40, 90, 200]) * width + bytes(row - width * 3) for _ in range(height))
header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
open(path, "wb").write(header + info + pixels)
PY
}
mkdir -p "$work/pictures"
bmp "$work/pictures/big.bmp" 200 150
bmp "$work/pictures/small picture.bmp" 120 90

windows() { xwininfo -root -tree 2>/dev/null | grep -c "\"$1\": (\"voxtrope\"" || true; }
pictureWindow() { xwininfo -root -tree 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) "Untitled": ("voxtrope".*/\1/p' | head -n1; }
pictureWindowIs() {
  local id
  id=$(pictureWindow)
  [[ -n $id ]] && xwininfo -id "$id" | grep -q 'Map State: IsViewable' &&
    [[ $(xwininfo -id "$id" | sed -n 's/^ *Width: //p')x$(xwininfo -id "$id" | sed -n 's/^ *Height: //p') == "$1" ]]
}
# One program's palette is shown, and its socket is there.
programListens() { paletteShown && (($(windows Voxtrope) == 1)) && [[ -S $socket ]]; }
alive() { kill -0 "$1" 2>/dev/null; }
# The palette stands over the window given, in the window manager's
# stacking order (bottom to top).
paletteOver() {
  local stacking
  stacking=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/, /\n/g' | while read -r id; do printf '%d\n' "$id"; done)
  local paletteAt otherAt
  paletteAt=$(grep -nx "$(printf '%d' "$palette")" <<<"$stacking" | cut -d: -f1)
  otherAt=$(grep -nx "$(printf '%d' "$1")" <<<"$stacking" | cut -d: -f1)
  [[ -n $paletteAt && -n $otherAt ]] && ((paletteAt > otherAt))
}

# Runs a second start and waits for its end within the time given (a start
# that became a program of its own never ends, and is stopped); it must end
# with the status given (default 0). $elapsed is its whole run in
# milliseconds.
secondStart() {
  local log=$1 seconds=$2 expected=0
  shift 2
  if [[ ${1:-} == --status ]]; then expected=$2; shift 2; fi
  local start=$(now) status=0
  timeout --kill-after=5 "$seconds" "$program" "$@" >"$work/$log.log" 2>&1 || status=$?
  elapsed=$((($(now) - start) / 1000))
  ((status != 124 && status != 137)) || { echo "The second start ($log) did not end within $seconds s" >&2; return 1; }
  ((status == expected)) || { echo "The second start ($log) ended with status $status, not $expected" >&2; return 1; }
}

# ---- A file handed over, and a start without one -----------------------------
"$program" >"$work/first.log" 2>&1 &
first=$!
pids+=($first)
waitFor 60 "the palette and its socket" programListens
[[ $(stat -c %a "$XDG_RUNTIME_DIR") == 700 ]] || { echo "the runtime folder is not private" >&2; exit 1; }

# ---- A stopped program: the start gives up, and its word holds ------------------
# The kernel takes the connection in for the stopped program; nobody answers.
kill -STOP "$first"
secondStart stopped 60 --status 1 "$work/pictures/big.bmp"
kill -CONT "$first"
((elapsed >= 10000)) || { echo "the start gave up on a stopped program after $elapsed ms, before 10 s" >&2; exit 1; }
grep -qx "Voxtrope already runs but does not answer" "$work/stopped.log" ||
  { echo "the start that gave up did not say so" >&2; exit 1; }
waitFor 60 "the woken program to drop the message of the start that gave up" \
  grep -q "refused: the start ended before it confirmed" "$work/first.log"
[[ -z $(pictureWindow) ]] || { echo "the woken program opened the file of a start that gave up" >&2; exit 1; }

cd "$work/pictures"
before=$(now)
secondStart handover 60 big.bmp
handedOver=$elapsed
waitFor 60 "the handed-over picture in the picture window" pictureWindowIs 216x166
shown=$((($(now) - before) / 1000))
echo "A second start handed its file over in $handedOver ms (its whole run); the picture showed after $shown ms"

secondStart show 60
alive "$first" && (($(windows Voxtrope) == 1)) || { echo "a start without a file left $(windows Voxtrope) palettes" >&2; exit 1; }

# A relative name with a space, as a file:// URL; the open document was not changed, so no question.
secondStart url 60 "file://$work/pictures/small%20picture.bmp"
waitFor 60 "the second picture in the picture window" pictureWindowIs 136x106

# ---- A minimised palette is restored and raised ---------------------------------
paletteShown
xdotool windowminimize "$palette"
waitFor 30 "the palette to be minimised" bash -c "[[ \$(xprop -id $palette WM_STATE | sed -n 's/^[[:space:]]*window state: //p') == Iconic ]]"
# Another program's window over where the palette was.
xmessage -geometry 600x400+0+0 "another program" >"$work/xmessage.log" 2>&1 &
pids+=($!)
otherWindow() { xwininfo -root -tree 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) "xmessage".*/\1/p' | head -n1; }
waitFor 30 "the other program's window" bash -c "xwininfo -root -tree | grep -q '\"xmessage\"'"
other=$(otherWindow)
managed() { xprop -root _NET_CLIENT_LIST_STACKING | grep -q "$(printf '0x%x' "$other")"; }
waitFor 30 "the window manager to take the other program's window" managed
secondStart restore 60
waitFor 30 "the palette restored (not iconic) and shown" bash -c \
  "[[ \$(xprop -id $palette WM_STATE | sed -n 's/^[[:space:]]*window state: //p') == Normal ]] && xwininfo -id $palette | grep -q IsViewable"
waitFor 30 "the palette over the other program's window" paletteOver "$other"

# ---- Hostile peers -----------------------------------------------------------
# Each peer is the process started (exec), so that $! and the end's kill reach it.
peer() {
  exec python3 - "$socket" "$1" <<'PY'
import socket, struct, sys, time
path, kind = sys.argv[1], sys.argv[2]
peer = socket.socket(socket.AF_UNIX)
peer.connect(path)
if kind == "silent":
    print("connected", flush=True)
    time.sleep(3600)
payload = {
    "garbage": b"GET / HTTP/1.0\r\n\r\n" * 50,
    "too-long": b"VOX2" + struct.pack(">I", 100000) + b"/" + b"a" * 99999,
    "relative": b"VOX2" + struct.pack(">I", 7) + b"big.bmp",
}[kind]
try:
    peer.sendall(payload)
except (BrokenPipeError, ConnectionResetError):
    pass  # the program stopped reading once it had seen enough; its answer is queued
try:
    answer = peer.recv(1)
except ConnectionResetError:
    answer = b""
if answer != b"N":
    print("closed with no answer" if answer == b"" else f"answered {answer!r}", file=sys.stderr)
sys.exit(0 if answer == b"N" else 1)
PY
}
peer silent >"$work/silent.log" 2>&1 &
silent=$!
pids+=($silent)
waitFor 30 "the silent peer" grep -q connected "$work/silent.log"
for kind in garbage too-long relative; do
  (peer "$kind") 2>"$work/peer-$kind.log" || { echo "a $kind message was not refused: $(cat "$work/peer-$kind.log")" >&2; exit 1; }
done
secondStart after-peers 60 big.bmp
waitFor 60 "the picture handed over past the hostile peers" pictureWindowIs 216x166
alive "$first" || { echo "the running program is gone" >&2; exit 1; }
# The program drops the silent peer after its time; the peer sees the end.
kill "$silent"
wait "$silent" 2>/dev/null || true

# ---- A program killed: its socket stays and is replaced -----------------------------
kill -KILL "$first"
wait "$first" 2>/dev/null || true
waitFor 30 "the killed program's windows to go" bash -c '(( $(xwininfo -root -tree | grep -c "(\"voxtrope\"" || true) == 0 ))'
[[ -S $socket ]] || { echo "the killed program left no socket to test with" >&2; exit 1; }
"$program" >"$work/after-crash.log" 2>&1 &
afterCrash=$!
pids+=($afterCrash)
waitFor 60 "the palette of the start after the crash" programListens
secondStart after-crash-handover 60 "small picture.bmp"
waitFor 60 "the picture handed to the start after the crash" pictureWindowIs 136x106
alive "$afterCrash" && (($(windows Voxtrope) == 1)) || { echo "after the crash: $(windows Voxtrope) palettes" >&2; exit 1; }
echo "Handed over, shown, restored, past a stopped program and hostile peers, after a crash: one program each time"
