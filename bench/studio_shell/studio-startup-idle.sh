#!/bin/sh
# The Studio in a virtual X server (Xvfb at 1920 x 1080, openbox as the window manager)
# with 100 installed themes: the time from its start to the main frame shown (the frame
# writes its state once it shows the Presentations workspace), then the processor time
# it takes while it stands idle (user and system time of all its threads, from /proc).
#
#   bench/studio_shell/studio-startup-idle.sh [--seconds N] [--studio PROGRAM] [--bench PROGRAM]
#
# Defaults: 10 idle seconds, build/bin/corvantide-studio, build/bench/bench_studio_shell
# (which writes the themes). Build without the sanitizers for figures.
set -eu
cd "$(dirname "$0")/../.."
seconds=10
studio=build/bin/corvantide-studio
bench=build/bench/bench_studio_shell
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --studio) studio=$2; shift 2 ;;
    --bench) bench=$2; shift 2 ;;
    *) echo "usage: $0 [--seconds N] [--studio PROGRAM] [--bench PROGRAM]" >&2; exit 2 ;;
  esac
done
work=$(mktemp -d)
display=:$(( 90 + $$ % 100 ))
cleanup() {
  [ -n "${studio_pid:-}" ] && kill "$studio_pid" 2>/dev/null || true
  [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "${x_pid:-}" ] && kill "$x_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
"$bench" --make-themes "$work/program/Themes" 100
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
x_pid=$!
sleep 1
DISPLAY=$display openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
sleep 1
start=$(date +%s%N)
DISPLAY=$display HOME=$work/home XDG_CONFIG_HOME=$work/home/.config NO_AT_BRIDGE=1 GDK_BACKEND=x11 \
  VQ_STUDIO_PROGRAM_FOLDER=$work/program VQ_TEST_STUDIO_STATE_FILE=$work/state "$studio" --no-splash \
  >"$work/studio.log" 2>&1 &
studio_pid=$!
while ! grep -q '^workspace 0$' "$work/state" 2>/dev/null; do sleep 0.005; done
shown=$(date +%s%N)
grep '^themes' "$work/state"
echo "start-up to the main frame: $(( (shown - start) / 1000000 )) ms"
sleep 2  # the font worker lists the fonts meanwhile
ticks=$(getconf CLK_TCK)
cpu() { awk '{ print $14 + $15 }' "/proc/$studio_pid/stat"; }
before=$(cpu)
sleep "$seconds"
after=$(cpu)
echo "idle: $(( after - before )) ticks of $(( seconds * ticks )) ($(awk "BEGIN { printf \"%.2f\", 100 * ($after - $before) / ($seconds * $ticks) }") % of a core)"
