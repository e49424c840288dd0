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
. bench/common/studio-in-xvfb.sh
"$bench" --make-themes "$work/program/Themes" 100
start_display 90
start=$(date +%s%N)
start_studio
while ! grep -q '^workspace 0$' "$work/state" 2>/dev/null; do sleep 0.005; done
shown=$(date +%s%N)
grep '^themes' "$work/state"
echo "start-up to the main frame: $(( (shown - start) / 1000000 )) ms"
sleep 2  # the font worker lists the fonts meanwhile
ticks=$(getconf CLK_TCK)
cpu() { studio_ticks; }
before=$(cpu)
sleep "$seconds"
after=$(cpu)
echo "idle: $(( after - before )) ticks of $(( seconds * ticks )) ($(awk "BEGIN { printf \"%.2f\", 100 * ($after - $before) / ($seconds * $ticks) }") % of a core)"
