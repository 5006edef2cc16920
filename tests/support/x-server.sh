# Sourced by the scripts that run the program or a test executable on a
# real X server of its own (framed-palette.sh, under-openbox.sh):
#   source x-server.sh
#   startXServer                  Xvfb on a free display; DISPLAY, a settings
#                                 folder of its own and Qt's xcb platform set
#   some-server & pids+=($!)      ended with the script
#   waitFor SECONDS WHAT COMMAND...
#   waitFor 60 "the palette" paletteShown   the program's palette window in $palette
# Makes a work folder ($work); on exit it ends what was started (a stopped
# process too) and, when the script fails, prints every log in $work
# (name.log) before it removes the folder: what the program and the servers
# said is the only trace of what went wrong.

for tool in Xvfb openbox xwininfo xprop; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/install-deps" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
finish() {
  local status=$? log
  for pid in "${pids[@]}"; do kill -CONT "$pid" 2>/dev/null || true; kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  if ((status != 0)); then
    for log in "$work"/*.log; do
      [[ -e $log ]] || continue
      echo "---- ${log##*/} ----" >&2
      cat "$log" >&2 || true
    done
  fi
  rm -rf "$work"
}
trap finish EXIT

# Microseconds since the epoch, by the clock: a busy machine stretches sleeps.
now() { local t=${EPOCHREALTIME//[.,]/}; echo $((10#$t)); }

# Waits up to the given seconds for a command to succeed.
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

startXServer() {
  # Xvfb picks a free display and names it, so parallel runs never meet. It
  # must not reset when its last client leaves: xprop and xwininfo come and
  # go before the program or the window manager has connected, and a
  # connection made during a reset is refused, which Qt answers by aborting.
  exec 3>"$work/display"
  Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1440x900x24 >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  exec 3>&-
  waitFor 30 "the X server" test -s "$work/display"
  export DISPLAY=:$(head -n1 "$work/display")

  # A settings folder of its own, so the user's settings are neither read nor written.
  export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
  export XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=xcb
  mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
  # Temporary files of their own too: the program removes those a killed
  # program of the user's left, once none of the user's runs, and test
  # executables running beside this script are programs of the user's.
  export TMPDIR=$work/tmp
  mkdir -p "$TMPDIR"

  # Qt on xcb opens the session bus through libdbus, which keeps a buffer to
  # the end of the process: not the program's to free, under LeakSanitizer
  # (scripts/test --sanitize).
  echo "leak:libdbus-1.so" >"$work/leaks.supp"
  export LSAN_OPTIONS=${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$work/leaks.supp
}

# True once the program's palette window is shown; its id is then in
# $palette. Found by its title and class: Qt's unseen client leader window
# has the title too.
palette=
paletteShown() {
  palette=$(xwininfo -root -tree 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) "Voxtrope": ("voxtrope".*/\1/p' | head -n1)
  [[ -n $palette ]] && xwininfo -id "$palette" | grep -q 'Map State: IsViewable'
}
