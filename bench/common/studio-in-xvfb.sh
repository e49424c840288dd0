# Sourced by the benchmark scripts that run the real Studio: a virtual X server
# (Xvfb at 1920 x 1080, openbox as the window manager), the Studio in it with its own
# home and program folder, and its processor time from /proc.
#
#   start_display BASE        Xvfb on display :BASE+(pid mod 100), then openbox
#   start_studio ARGS...      the program in $studio with the given arguments
#   studio_ticks              user and system ticks of all its threads
#   ui_thread_ticks           those of its user-interface thread alone
#
# Expects $studio and $work (a temporary folder the caller owns); the cleanup kills
# what was started and removes $work.

cleanup() {
  [ -n "${studio_pid:-}" ] && kill "$studio_pid" 2>/dev/null || true
  [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "${x_pid:-}" ] && kill "$x_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

start_display() {
  display=:$(( $1 + $$ % 100 ))
  Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  x_pid=$!
  sleep 1
  DISPLAY=$display openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  sleep 1
}

start_studio() {
  DISPLAY=$display HOME=$work/home XDG_CONFIG_HOME=$work/home/.config NO_AT_BRIDGE=1 GDK_BACKEND=x11 \
    VQ_STUDIO_PROGRAM_FOLDER=$work/program VQ_TEST_STUDIO_STATE_FILE=$work/state "$studio" --no-splash \
    "$@" >"$work/studio.log" 2>&1 &
  studio_pid=$!
}

studio_ticks() { awk '{ print $14 + $15 }' "/proc/$studio_pid/stat"; }
ui_thread_ticks() { awk '{ print $14 + $15 }' "/proc/$studio_pid/task/$studio_pid/stat"; }
