#!/usr/bin/env bash
# The palette on a real X server, framed by a window manager that runs
# before the program starts ("first") or starts only after the palette is on
# the screen ("late": a desktop still starting at login, a busy machine):
# once framed, its content's left edge stands at 15 and its frame's top,
# title bar included, at the top of the screen, where it can be dragged.
#   framed-palette.sh PROGRAM first|late
# Needs Xvfb, openbox and x11-utils (scripts/install-deps). Everything it
# starts ends with it.
set -euo pipefail
program=$1
when=$2
[[ $when == first || $when == late ]] || { echo "usage: framed-palette.sh PROGRAM first|late" >&2; exit 2; }

for tool in Xvfb openbox xwininfo xprop; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/install-deps" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
finish() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT

# Xvfb picks a free display and names it, so parallel runs never meet.
exec 3>"$work/display"
Xvfb -displayfd 3 -nolisten tcp -screen 0 1440x900x24 >"$work/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-

# Waits up to the given seconds for a test to pass.
waitFor() {
  local seconds=$1 what=$2
  shift 2
  for _ in $(seq $((seconds * 10))); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  echo "Timed out waiting for $what" >&2
  return 1
}
waitFor 30 "the X server" test -s "$work/display"
export DISPLAY=:$(head -n1 "$work/display")

# A settings folder of its own, so the user's settings are neither read nor written.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=xcb
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"

startWindowManager() {
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  pids+=($!)
}
windowManagerRuns() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }
if [[ $when == first ]]; then
  startWindowManager
  waitFor 60 "the window manager" windowManagerRuns
fi

"$program" >"$work/program.log" 2>&1 &
pids+=($!)

palette=
paletteShown() {
  palette=$(xwininfo -name Voxtrope 2>/dev/null | sed -n 's/^xwininfo: Window id: \(0x[0-9a-f]*\).*/\1/p')
  [[ -n $palette ]] && xwininfo -id "$palette" | grep -q 'Map State: IsViewable'
}
# A busy machine starts the program slowly.
waitFor 60 "the palette" paletteShown
if [[ $when == late ]]; then
  # Long past any first look the program takes at a new window's frame.
  sleep 2
  startWindowManager
fi

contentLeft= contentTop= frameTop=
readPlace() {
  local extents titleBar info
  extents=$(xprop -id "$palette" _NET_FRAME_EXTENTS)
  [[ $extents == *=* ]] || return 1
  # left, right, top, bottom
  titleBar=$(echo "${extents#*=}" | cut -d, -f3 | tr -d ' ')
  info=$(xwininfo -id "$palette")
  contentLeft=$(echo "$info" | sed -n 's/.*Absolute upper-left X: *\(-\?[0-9]*\).*/\1/p')
  contentTop=$(echo "$info" | sed -n 's/.*Absolute upper-left Y: *\(-\?[0-9]*\).*/\1/p')
  frameTop=$((contentTop - titleBar))
}
placedOnScreen() { readPlace && ((contentLeft == 15 && frameTop == 0)); }

if ! waitFor 20 "the framed palette at its place" placedOnScreen; then
  echo "The palette's content stands at ($contentLeft, $contentTop), its frame's top at $frameTop" >&2
  exit 1
fi
# and stays there
sleep 1
if ! placedOnScreen; then
  echo "The palette moved on to ($contentLeft, $contentTop), its frame's top at $frameTop" >&2
  exit 1
fi
echo "Framed $when, the palette's content stands at ($contentLeft, $contentTop), its frame's top at $frameTop"
