#!/usr/bin/env bash
# Runs a window test on an X server with a window manager (twm on Xvfb), which the offscreen
# platform lacks: a window manager frames the windows, and may drop the frame of a hidden window
# and frame it anew when it is shown again. Usage: with_window_manager.sh TEST [ARGS...].
# Exit status 77 (skipped) when Xvfb or twm is missing.
set -euo pipefail
if ! command -v Xvfb >/dev/null || ! command -v twm >/dev/null; then
  echo "Xvfb or twm is missing: skipped"
  exit 77
fi
dir=$(mktemp -d)
server='' wm=''
cleanup() {
  [ -n "$wm" ] && kill "$wm" 2>/dev/null
  [ -n "$server" ] && kill "$server" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT

# The server picks a free display and writes its number.
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$dir/display" 2>"$dir/server.log" &
server=$!
for _ in $(seq 100); do
  [ -s "$dir/display" ] && break
  sleep 0.05
done
[ -s "$dir/display" ] || { cat "$dir/server.log" >&2; exit 1; }
export DISPLAY=":$(cat "$dir/display")"

# Transient windows (the dialog) framed like the others, in the core font every X server has.
cat >"$dir/twmrc" <<'TWMRC'
DecorateTransients
RandomPlacement
NoGrabServer
TitleFont "fixed"
ResizeFont "fixed"
MenuFont "fixed"
IconFont "fixed"
IconManagerFont "fixed"
TWMRC
twm -f "$dir/twmrc" >/dev/null 2>&1 &
wm=$!
sleep 1  # until the window manager has taken over the screen

# In a sanitizer build the X libraries' caches would read as leaks; the same test checks for leaks
# on the offscreen platform.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
QT_QPA_PLATFORM=xcb "$@"
