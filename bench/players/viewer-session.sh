# Sourced by the Viewer's benchmark scripts: a virtual X server with a window manager and
# the Viewer playing a file in it, all in a folder of the run's own that goes at the end.
#
#   viewer_session_start NAME [XVFB ARGUMENTS...]   the server (1920 x 1080) and openbox;
#                                                   sets work and DISPLAY
#   viewer_session_play VIEWER FILE                 the Viewer on the file; sets player and
#                                                   window, or ends the script with its log
# NAME is the script's name, for its messages.

work=$(mktemp -d)
server=""; manager=""; player=""
viewer_session_cleanup() {
  for pid in $player $manager $server; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap viewer_session_cleanup EXIT INT TERM

viewer_session_start() {
  session_name=$1
  shift
  # The server picks a free display and writes its number to descriptor 5.
  Xvfb -displayfd 5 -screen 0 1920x1080x24 "$@" -nolisten tcp 5>"$work/display" 2>"$work/xvfb.log" &
  server=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || { echo "$session_name: Xvfb did not start:" >&2; cat "$work/xvfb.log" >&2; exit 1; }
  DISPLAY=:$(cat "$work/display")
  export DISPLAY
  # The Viewer's settings and recent files stay in the run's own folder.
  export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
  mkdir -p "$XDG_CONFIG_HOME"
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  manager=$!
  sleep 1
}

viewer_session_play() {
  "$1" "$2" >"$work/viewer.log" 2>&1 &
  player=$!
  window=""
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --pid "$player" 2>/dev/null | head -n 1) || true
    [ -n "$window" ] && break
    kill -0 "$player" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$window" ]; then
    echo "$session_name: the Viewer showed no window:" >&2
    cat "$work/viewer.log" >&2
    exit 1
  fi
}
