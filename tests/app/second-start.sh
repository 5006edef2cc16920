#!/usr/bin/env bash
# Second starts of the program on a real X server, with real processes:
#   - a second start with a file hands it to the running program, which
#     opens it, and ends with status 0; without a file it only shows the
#     running palette; one program is left;
#   - peers that send nothing, garbage or a path past the size limit leave
#     the running program answering;
#   - the socket of a program that was killed is replaced by the next start;
#   - two starts at the same moment end with one program.
# Prints how long a second start takes to hand its file over (its whole
# run) and until the picture window shows the file.
#   second-start.sh PROGRAM
# Needs Xvfb, x11-utils and python3 (scripts/install-deps).
set -euo pipefail
program=$1
source "$(dirname "${BASH_SOURCE[0]}")/../support/x-server.sh"
startXServer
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
pictureWindowIs() {
  local id
  id=$(xwininfo -root -tree 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) "Untitled": ("voxtrope".*/\1/p' | head -n1)
  [[ -n $id ]] && xwininfo -id "$id" | grep -q 'Map State: IsViewable' &&
    [[ $(xwininfo -id "$id" | sed -n 's/^ *Width: //p')x$(xwininfo -id "$id" | sed -n 's/^ *Height: //p') == "$1" ]]
}
# One program's palette is shown, and its socket is there.
programListens() { paletteShown && (($(windows Voxtrope) == 1)) && [[ -S $socket ]]; }
alive() { kill -0 "$1" 2>/dev/null; }

# Runs a second start and waits for its end: status 0 within the time given
# (a start that became a program of its own never ends, and is stopped).
# $elapsed is its whole run in milliseconds.
secondStart() {
  local log=$1 seconds=$2
  shift 2
  local start=$(now) status=0
  timeout --kill-after=5 "$seconds" "$program" "$@" >"$work/$log.log" 2>&1 || status=$?
  elapsed=$((($(now) - start) / 1000))
  ((status != 124 && status != 137)) || { echo "The second start ($log) did not end within $seconds s" >&2; return 1; }
  ((status == 0)) || { echo "The second start ($log) ended with status $status" >&2; return 1; }
}

# ---- A file handed over, and a start without one -----------------------------
"$program" >"$work/first.log" 2>&1 &
first=$!
pids+=($first)
waitFor 60 "the palette and its socket" programListens
[[ $(stat -c %a "$XDG_RUNTIME_DIR") == 700 ]] || { echo "the runtime folder is not private" >&2; exit 1; }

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

# ---- Hostile peers -----------------------------------------------------------
peer() {
  python3 - "$socket" "$1" <<'PY'
import socket, struct, sys, time
path, kind = sys.argv[1], sys.argv[2]
peer = socket.socket(socket.AF_UNIX)
peer.connect(path)
if kind == "silent":
    print("connected", flush=True)
    time.sleep(3600)
payload = {
    "garbage": b"GET / HTTP/1.0\r\n\r\n" * 50,
    "too-long": b"VOX1" + struct.pack(">I", 100000) + b"/" + b"a" * 99999,
    "relative": b"VOX1" + struct.pack(">I", 7) + b"big.bmp",
}[kind]
try:
    peer.sendall(payload)
    answer = peer.recv(1)
except (BrokenPipeError, ConnectionResetError):
    answer = b""
sys.exit(0 if answer in (b"N", b"") else 1)
PY
}
peer silent >"$work/silent.log" 2>&1 &
silent=$!
pids+=($silent)
waitFor 30 "the silent peer" grep -q connected "$work/silent.log"
for kind in garbage too-long relative; do
  peer "$kind" || { echo "the running program took a $kind message" >&2; exit 1; }
done
secondStart after-peers 60 big.bmp
waitFor 60 "the picture handed over past the hostile peers" pictureWindowIs 216x166
alive "$first" && alive "$silent" || { echo "the running program or the silent peer is gone" >&2; exit 1; }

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

# ---- Two starts at the same moment -----------------------------------------
kill -KILL "$afterCrash"
wait "$afterCrash" 2>/dev/null || true
waitFor 30 "the killed program's windows to go" bash -c '(( $(xwininfo -root -tree | grep -c "(\"voxtrope\"" || true) == 0 ))'
"$program" >"$work/together-1.log" 2>&1 &
one=$!
"$program" >"$work/together-2.log" 2>&1 &
two=$!
pids+=($one $two)
waitFor 60 "one of two starts at the same moment to end" bash -c "! kill -0 $one 2>/dev/null || ! kill -0 $two 2>/dev/null"
if alive "$one"; then running=$one ended=$two; else running=$two ended=$one; fi
status=0
wait "$ended" || status=$?
((status == 0)) || { echo "of two starts at the same moment, the one that ended has status $status" >&2; exit 1; }
waitFor 60 "the palette of the one left" programListens
alive "$running" || { echo "neither of two starts at the same moment runs" >&2; exit 1; }
echo "Handed over, shown, past hostile peers, after a crash and from two starts at once: one program each time"
