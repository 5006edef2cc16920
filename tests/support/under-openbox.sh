#!/usr/bin/env bash
# Runs a test executable on a real X server of its own, with openbox
# managing its windows, so that it meets the window manager a user has:
# frames, window types, full screen and focus as openbox grants them.
#   under-openbox.sh EXECUTABLE [ARGUMENTS...]
# The executable runs on Qt's xcb platform with DISPLAY set to a 1440 x 900
# screen; its exit status is the script's. Needs Xvfb, openbox and x11-utils
# (scripts/install-deps). Everything it starts ends with it; when the
# executable fails it prints the logs of the servers too.
set -euo pipefail
(($# >= 1)) || { echo "usage: under-openbox.sh EXECUTABLE [ARGUMENTS...]" >&2; exit 2; }

source "$(dirname "${BASH_SOURCE[0]}")/x-server.sh"
startXServer

openbox --sm-disable >"$work/windowmanager.log" 2>&1 &
pids+=($!)
# A test may stop it for a while (WindowManagerHold in the test's code), to
# see the program wait for it as on a busy machine.
export VOX_WINDOW_MANAGER_PID=$!
windowManagerRuns() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }
waitFor 60 "the window manager" windowManagerRuns

"$@"
