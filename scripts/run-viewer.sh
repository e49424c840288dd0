#!/bin/sh
# Installs what is needed, builds the Viewer and the sample presentation, and plays the
# sample in the Viewer:
#
#   ./scripts/run-viewer.sh [FILE.vqcv]
#
# With a file given, the Viewer opens that viewer file instead of the sample. A build/
# folder already configured (by build.sh, with or without --sanitize) is built as it is
# configured; otherwise build.sh configures the plain build. On a machine without a
# display it builds, then says how to run it in a virtual X server.
set -eu
cd "$(dirname "$0")/.."
if [ $# -gt 1 ] || [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then
  echo "usage: $0 [FILE.vqcv]" >&2
  exit 2
fi
sample=build/resources/sample/sample.vqcv
file=${1:-$sample}

./scripts/install-deps.sh
if [ -f build/CMakeCache.txt ]; then
  cmake -S . -B build >/dev/null
  cmake --build build -j "$(nproc)" --target sample_presentation
else
  ./scripts/build.sh sample_presentation
fi
cmake --build build -j "$(nproc)" --target corvantide-viewer

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run-viewer.sh: there is no display (DISPLAY and WAYLAND_DISPLAY are not set)." >&2
  echo "run-viewer.sh: run the Viewer in a virtual X server with a window manager instead" >&2
  echo "run-viewer.sh: (without one full screen never happens):" >&2
  echo "    xvfb-run -a -s '-screen 0 1920x1080x24' sh -c 'openbox & ./scripts/run-viewer.sh $*'" >&2
  exit 1
fi
exec build/bin/corvantide-viewer "$file"
