#!/bin/sh
# Runs the window tests of the players (ctest label "gui"): the real Viewer and Projector
# in a virtual X server of each test's own (Xvfb with openbox), driven by xdotool, their
# screen read with xwd. Needs the packages of scripts/packages/players.txt and a build
# (./scripts/build.sh, or /work-style sanitizer builds); extra arguments go to ctest.
# VQ_GUI_TEST_PICTURES=DIR keeps the pictures of a failed comparison there (PPM).
set -eu
cd "$(dirname "$0")/../build"
for tool in Xvfb openbox xdotool xwd; do
  command -v "$tool" >/dev/null 2>&1 || { echo "gui-test.sh: $tool is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
done
cmake --build . --target players_gui_tests
export ASAN_OPTIONS="abort_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
exec ctest --output-on-failure -L gui "$@"
