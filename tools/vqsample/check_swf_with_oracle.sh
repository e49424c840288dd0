#!/bin/sh
# Plays the sample presentation published as a SWF (vqsample --swf-out) in the project's
# player and in the independent reference player of ../shared/tools/oracle, and compares
# what each traced: the player movie traces "scene <id>" for every scene it shows, after
# the scene classes' constructors. A developer runs it after changing the SWF writer, the
# player movie (resources/publish) or the scene code; CI cannot (it has no browser).
#
#   tools/vqsample/check_swf_with_oracle.sh [BUILD_DIR] [FRAMES]
#
# ORACLE=DIR names the oracle's folder (default ../shared/tools/oracle; its setup.sh
# installs what it needs). Exit status 0 when both players traced the same lines. Then
# both players' pictures of the title scene in the middle of its entry (frame 20) and at
# its end (frame 60) are compared (compare_pictures.py) and the counts printed.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
frames=${2:-30}
oracle=${ORACLE:-$root/../shared/tools/oracle}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bin/vqsample" --theme "$build/resources/themes/plain.swf" --swf-out "$work"
"$build/bin/swftrace" "$work/sample.swf" --frames "$frames" > "$work/ours.txt"
"$oracle/ruffle_trace.sh" "$work/sample.swf" "$frames" > "$work/oracle.txt"
if diff -u "$work/oracle.txt" "$work/ours.txt"; then
  echo "the same $(wc -l < "$work/ours.txt") trace lines in both players"
else
  echo "the players traced differently (- oracle, + ours)" >&2
  exit 1
fi
for frame in 20 60; do
  "$build/bin/swfrender" "$work/sample.swf" --frame "$frame" --out "$work/ours-$frame.png" > /dev/null
  "$oracle/ruffle_shot.sh" "$work/sample.swf" "$frame" "$work/oracle-$frame.png" > /dev/null
  echo "frame $frame:"
  python3 "$root/tools/vqsample/compare_pictures.py" "$work/ours-$frame.png" "$work/oracle-$frame.png"
done
