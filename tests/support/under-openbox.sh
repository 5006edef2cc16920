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

for tool in Xvfb openbox xwininfo xprop; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/install-deps" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
finish() {
  local status=$?
  # A test may have left the window manager stopped.
  for pid in "${pids[@]}"; do kill -CONT "$pid" 2>/dev/null || true; kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  if ((status != 0)); then
    for log in xvfb windowmanager; do
      [[ -e $work/$log.log ]] || continue
      echo "---- $log.log ----" >&2
      cat "$work/$log.log" >&2 || true
    done
  fi
  rm -rf "$work"
}
trap finish EXIT

# Xvfb picks a free display and names it, so parallel runs never meet. It
# must not reset when its last client leaves: the xprop and xwininfo the
# test runs come and go, and a connection made during a reset is refused,
# which Qt answers by aborting.
exec 3>"$work/display"
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1440x900x24 >"$work/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-

# Microseconds since the epoch, by the clock: a busy machine stretches sleeps.
now() { local t=${EPOCHREALTIME//[.,]/}; echo $((10#$t)); }
waitFor() {
  local seconds=$1 what=$2
  shift 2
  local deadline=$(($(now) + seconds * 1000000))
  until "$@"; do
    if (($(now) > deadline)); then
      echo "Timed out after $seconds s waiting for $what" >&2
      return 1
    fi
    sleep 0.1
  done
}
waitFor 30 "the X server" test -s "$work/display"
export DISPLAY=:$(head -n1 "$work/display")

# A settings folder of its own, so the user's settings are neither read nor written.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=xcb
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"

# Qt on xcb opens the session bus through libdbus, which keeps a buffer to
# the end of the process: not the program's to free, under LeakSanitizer
# (scripts/test --sanitize).
echo "leak:libdbus-1.so" >"$work/leaks.supp"
export LSAN_OPTIONS=${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$work/leaks.supp

openbox --sm-disable >"$work/windowmanager.log" 2>&1 &
pids+=($!)
# A test may stop it for a while (WindowManagerHold in the test's code), to
# see the program wait for it as on a busy machine.
export VOX_WINDOW_MANAGER_PID=$!
windowManagerRuns() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }
waitFor 60 "the window manager" windowManagerRuns

"$@"
