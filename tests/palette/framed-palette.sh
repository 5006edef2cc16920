#!/usr/bin/env bash
# The palette on a real X server, framed by a window manager: once framed,
# its content's left edge stands at 15 and its frame's top, title bar
# included, at the top of the screen, where it can be dragged; and it stays
# there.
#   framed-palette.sh PROGRAM first|late
#     openbox runs before the program starts ("first") or starts only after
#     the palette is on the screen ("late": a desktop still starting at
#     login, a busy machine).
#   framed-palette.sh PROGRAM frame-window|frame-extents|synthetic-configure STANDIN_WM
#     the stand-in window manager (StandinWindowManager.cpp) frames the
#     palette, then changes its theme to a taller title bar, telling the
#     palette only by moving it inside its frame, only by _NET_FRAME_EXTENTS
#     or only by a ConfigureNotify of its own: the palette comes down under
#     the taller title bar.
# Every wait is on the X server's events (x-echo, in VOX_X_ECHO), with a
# generous guard only for a server or client that died.
# Needs Xvfb, openbox and x11-utils (scripts/install-deps). Everything it
# starts ends with it; when it fails it prints the logs of what it started.
set -euo pipefail
program=$1
mode=$2
case $mode in
  first | late) windowManager=openbox ;;
  frame-window | frame-extents | synthetic-configure) windowManager=${3:?"framed-palette.sh PROGRAM $mode STANDIN_WM"} ;;
  *) echo "usage: framed-palette.sh PROGRAM first|late|frame-window|frame-extents|synthetic-configure [STANDIN_WM]" >&2; exit 2 ;;
esac

# x-echo (tests/support/XEcho.cpp): waits on the X server's events.
echo=${VOX_X_ECHO:?"the x-echo helper (tests/palette/CMakeLists.txt sets VOX_X_ECHO)"}
source "$(dirname "${BASH_SOURCE[0]}")/../support/x-server.sh"
startXServer

startWindowManager() {
  if [[ $windowManager == openbox ]]; then
    openbox --sm-disable >"$work/windowmanager.log" 2>&1 &
  else
    "$windowManager" "$mode" >"$work/windowmanager.log" 2>&1 &
  fi
  pids+=($!)
}
windowManagerRuns() {
  if [[ $windowManager == openbox ]]; then
    xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'
  else
    grep -qx ready "$work/windowmanager.log"
  fi
}
if [[ $mode != late ]]; then
  startWindowManager
  waitFor 60 "the window manager" windowManagerRuns
fi

"$program" >"$work/program.log" 2>&1 &
pids+=($!)

# A busy machine starts the program slowly.
waitFor 60 "the palette" paletteShown
if [[ $mode == late ]]; then
  # Once the program has handled every event its new window brought: past
  # any first look it takes at the window's frame.
  "$echo" program "$palette"
  startWindowManager
fi

contentLeft= contentTop= frameTop= titleBar=
absolute() { sed -n "s/.*Absolute upper-left $1: *\(-\?[0-9]*\).*/\1/p"; }
# The frame's top from _NET_FRAME_EXTENTS, or where a window manager keeps
# none, from the frame window the palette sits in.
readPlace() {
  local extents info tree
  info=$(xwininfo -id "$palette") || return 1
  contentLeft=$(absolute X <<<"$info")
  contentTop=$(absolute Y <<<"$info")
  extents=$(xprop -id "$palette" _NET_FRAME_EXTENTS) || return 1
  if [[ $extents == *=* ]]; then
    # left, right, top, bottom
    titleBar=$(echo "${extents#*=}" | cut -d, -f3 | tr -d ' ')
  else
    tree=$(xwininfo -tree -id "$palette") || return 1
    # Not framed yet.
    grep -q 'Parent window id: .*(the root window)' <<<"$tree" && return 1
    titleBar=$((contentTop - $(xwininfo -id "$(sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p' <<<"$tree")" | absolute Y)))
  fi
  frameTop=$((contentTop - titleBar))
}
# At its place under a title bar of the given height (any, if none given).
placedOnScreen() {
  readPlace && ((contentLeft == 15 && frameTop == 0)) && [[ -z ${1:-} || $titleBar == "$1" ]]
}
where() { echo "the palette's content at ($contentLeft, $contentTop) under a title bar of $titleBar, its frame's top at $frameTop"; }

# Still there once the window manager and the program have done all they
# had to: a window manager or the program may move it again soon after it
# first stood right. The window manager answers after it has handled all it
# was asked before, the program then everything the window manager's work
# sent it; twice, for what the program asked in return and the window
# manager's answer to that.
staysPlaced() {
  local round
  for round in 1 2; do
    "$echo" window-manager
    "$echo" program "$palette"
  done
  if ! placedOnScreen "$@"; then
    echo "The palette moved on: $(where)" >&2
    return 1
  fi
}

settle() {
  local what=$1
  shift
  # Generous: it passes as soon as the palette stands right.
  if ! waitFor 60 "$what" placedOnScreen "$@"; then
    echo "Instead: $(where)" >&2
    exit 1
  fi
  staysPlaced "$@"
}

if [[ $mode == first || $mode == late ]]; then
  settle "the framed palette at its place"
  echo "Framed $mode: $(where)"
else
  settle "the framed palette at its place" 20
  xprop -root -f _STANDIN_THEME 32c -set _STANDIN_THEME 2
  settle "the palette at its place under the new theme's title bar" 30
  echo "Framed by the stand-in ($mode), then themed anew: $(where)"
fi
