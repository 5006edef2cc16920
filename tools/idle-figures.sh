#!/usr/bin/env bash
# What the program and the X server do while nobody touches anything: on an
# X server of its own (Xvfb) with openbox, the program starts, and once its
# palette has settled the script measures for a while; then a second start
# hands a picture over, and once the picture window has settled it measures
# again.
#   idle-figures.sh PROGRAM [SECONDS] [MAX_WAKEUPS MAX_CPU]
# For each of the program, the X server and the window manager it prints the
# share of one core taken (%) and the wakeups a second: the context switches
# of all its threads (voluntary and not), from /proc/PID/task/*/schedstat
# and status, which count in nanoseconds and single switches where
# /proc/PID/stat counts clock ticks. SECONDS is each measurement's length
# (20 by default). With MAX_WAKEUPS and MAX_CPU it fails when the program or
# the X server goes over either in either state; the window manager is shown
# but not judged (it is not ours).
# Needs Xvfb, openbox, x11-utils and ImageMagick (scripts/install-deps).
set -euo pipefail
(($# == 1 || $# == 2 || $# == 4)) || { echo "usage: idle-figures.sh PROGRAM [SECONDS] [MAX_WAKEUPS MAX_CPU]" >&2; exit 2; }
program=$1
seconds=${2:-20}
maxWakeups=${3:-}
maxCpu=${4:-}

source "$(dirname "${BASH_SOURCE[0]}")/../tests/support/x-server.sh"
startXServer
xServer=${pids[0]}
command -v convert >/dev/null || { echo "convert is missing: run scripts/install-deps" >&2; exit 1; }

openbox --sm-disable >"$work/windowmanager.log" 2>&1 &
pids+=($!)
windowManager=$!
windowManagerRuns() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }
waitFor 60 "the window manager" windowManagerRuns

"$program" >"$work/program.log" 2>&1 &
pids+=($!)
voxtrope=$!
waitFor 60 "the palette" paletteShown

# Nanoseconds on a core and context switches, summed over the process's
# threads, one "TID NANOSECONDS SWITCHES" line each.
sample() {
  local task tid
  for task in /proc/"$1"/task/*; do
    tid=${task##*/}
    # A thread may end while it is read.
    { read -r ns _ <"$task/schedstat" &&
      awk -v tid="$tid" -v ns="$ns" '/^(non)?voluntary_ctxt_switches/ { n += $2 } END { print tid, ns, n }' "$task/status"; } 2>/dev/null || true
  done
}

# The difference of two samples over the threads that lived through both
# or began in between (a thread that ended takes its count with it) as
# "PERCENT WAKEUPS_PER_SECOND".
rates() {
  awk -v seconds="$1" '
    FNR == NR { ns[$1] = $2; sw[$1] = $3; next }
    { dns += $2 - ns[$1]; dsw += $3 - sw[$1] }
    END { printf "%.3f %.1f\n", dns / (seconds * 1e9) * 100, dsw / seconds }' "$2" "$3"
}

failed=0
measure() {
  local state=$1 name pid percent wakeups
  # Start-up, mapping and the window manager's first looks at a new window
  # are not rest.
  sleep 3
  for name in program x-server window-manager; do
    case $name in
      program) pid=$voxtrope ;;
      x-server) pid=$xServer ;;
      window-manager) pid=$windowManager ;;
    esac
    sample "$pid" >"$work/$name.before"
  done
  local start=$(now)
  sleep "$seconds"
  local elapsed=$((($(now) - start) / 1000))
  elapsed=$(awk -v ms="$elapsed" 'BEGIN { print ms / 1000 }')
  for name in program x-server window-manager; do
    case $name in
      program) pid=$voxtrope ;;
      x-server) pid=$xServer ;;
      window-manager) pid=$windowManager ;;
    esac
    sample "$pid" >"$work/$name.after"
    read -r percent wakeups < <(rates "$elapsed" "$work/$name.before" "$work/$name.after")
    printf '%-14s %-14s %7s%% of a core %9s wakeups/s\n' "$state" "$name" "$percent" "$wakeups"
    if [[ -n $maxWakeups && $name != window-manager ]] &&
      awk -v p="$percent" -v w="$wakeups" -v mp="$maxCpu" -v mw="$maxWakeups" 'BEGIN { exit !(p > mp || w > mw) }'; then
      echo "  the $name with the $state goes over the bounds at rest: at most $maxCpu% of a core and $maxWakeups wakeups/s" >&2
      failed=1
    fi
  done
}

echo "Each figure over ${seconds} s at rest:"
measure "palette alone"

convert -size 800x600 gradient:red-blue -depth 8 "PNG24:$work/resting.png"
# The program's one other window.
pictureShown() {
  local window
  window=$(xwininfo -root -tree 2>/dev/null | grep '("voxtrope" "Voxtrope")' | grep -v '"Voxtrope": (' | awk '{ print $1 }' | head -n1)
  [[ -n $window ]] && xwininfo -id "$window" | grep -q 'Map State: IsViewable'
}
"$program" "$work/resting.png" >"$work/second-start.log" 2>&1
waitFor 60 "the picture window" pictureShown
measure "picture open"

exit "$failed"
