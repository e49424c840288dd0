#!/bin/sh
# The Studio in a virtual X server (Xvfb at 1920 x 1080, openbox as the window manager)
# showing the sample presentation's stage in the Authoring workspace: the processor time
# it takes while it stands idle there (user and system time of all its threads, and of
# its user-interface thread alone, from /proc).
#
#   bench/stage/stage-idle.sh [--seconds N] [--studio PROGRAM] [--theme FILE.vqct]
#
# Defaults: 10 idle seconds, build/bin/corvantide-studio, build/bin/Themes/sample.vqct.
# Build without the sanitizers for figures.
set -eu
cd "$(dirname "$0")/../.."
seconds=10
studio=build/bin/corvantide-studio
theme=build/bin/Themes/sample.vqct
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --studio) studio=$2; shift 2 ;;
    --theme) theme=$2; shift 2 ;;
    *) echo "usage: $0 [--seconds N] [--studio PROGRAM] [--theme FILE.vqct]" >&2; exit 2 ;;
  esac
done
work=$(mktemp -d)
display=:$(( 190 + $$ % 100 ))
cleanup() {
  [ -n "${studio_pid:-}" ] && kill "$studio_pid" 2>/dev/null || true
  [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "${x_pid:-}" ] && kill "$x_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/program/Themes"
cp "$theme" "$work/program/Themes/sample.vqct"
cp "$theme" "$work/open.vqct"
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
x_pid=$!
sleep 1
DISPLAY=$display openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
sleep 1
DISPLAY=$display HOME=$work/home XDG_CONFIG_HOME=$work/home/.config NO_AT_BRIDGE=1 GDK_BACKEND=x11 \
  VQ_STUDIO_PROGRAM_FOLDER=$work/program VQ_TEST_STUDIO_STATE_FILE=$work/state "$studio" --no-splash \
  "$work/open.vqct" >"$work/studio.log" 2>&1 &
studio_pid=$!
while ! grep -q '^stage-rect' "$work/state" 2>/dev/null; do sleep 0.05; done
grep '^stage-rect\|^stage-timer' "$work/state"
ticks=$(getconf CLK_TCK)
cpu() { awk '{ print $14 + $15 }' "/proc/$studio_pid/stat"; }
# The user-interface thread alone (the stage, its timers and repaints); the others are
# workers (the font list runs at the lowest priority, so a busy machine stretches it out).
ui() { awk '{ print $14 + $15 }' "/proc/$studio_pid/task/$studio_pid/stat"; }
# The font worker lists the installed fonts after the start (seconds of work under the
# sanitizers on a busy machine): the measurement starts once two seconds pass with at
# most a tick of work, or after a minute.
for _ in $(seq 30); do
  a=$(cpu); sleep 2; b=$(cpu)
  [ $(( b - a )) -le 1 ] && break
done
before=$(cpu)
before_ui=$(ui)
sleep "$seconds"
after=$(cpu)
after_ui=$(ui)
share() { awk "BEGIN { printf \"%.2f\", 100 * $1 / ($seconds * $ticks) }"; }
echo "idle on the stage: $(( after - before )) ticks of $(( seconds * ticks )) ($(share $(( after - before ))) % of a core)"
echo "of which the user-interface thread: $(( after_ui - before_ui )) ticks ($(share $(( after_ui - before_ui ))) % of a core)"
