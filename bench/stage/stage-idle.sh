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
. bench/common/studio-in-xvfb.sh
mkdir -p "$work/program/Themes"
cp "$theme" "$work/program/Themes/sample.vqct"
cp "$theme" "$work/open.vqct"
start_display 190
start_studio "$work/open.vqct"
# The stage page is laid out once the docking frame has placed its panes: its rectangle
# has an extent then.
while ! awk '$1 == "stage-rect" && $4 > $2 && $5 > $3 { found = 1 } END { exit !found }' \
  "$work/state" 2>/dev/null; do sleep 0.05; done
grep '^stage-rect\|^stage-timer' "$work/state"
ticks=$(getconf CLK_TCK)
cpu() { studio_ticks; }
# The user-interface thread alone (the stage, its timers and repaints); the others are
# workers (the font list runs at the lowest priority, so a busy machine stretches it out).
ui() { ui_thread_ticks; }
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
