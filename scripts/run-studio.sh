#!/bin/sh
# Installs what is needed, builds the Studio and the sample theme, and opens the sample
# presentation in the Studio on the sample theme, its stage showing:
#
#   ./scripts/run-studio.sh
#
# A build/ folder already configured (by build.sh, with or without --sanitize) is built
# as it is configured; otherwise build.sh configures the plain build. On a machine without
# a display it builds, then says how to run it in a virtual X server.
set -eu
cd "$(dirname "$0")/.."
if [ $# -gt 0 ]; then
  echo "usage: $0" >&2
  exit 2
fi
theme=build/bin/Themes/sample.vqct

./scripts/install-deps.sh
if [ -f build/CMakeCache.txt ]; then
  cmake -S . -B build >/dev/null
  cmake --build build -j "$(nproc)" --target sample_theme_file
else
  ./scripts/build.sh sample_theme_file
fi
cmake --build build -j "$(nproc)" --target corvantide-studio

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run-studio.sh: there is no display (DISPLAY and WAYLAND_DISPLAY are not set)." >&2
  echo "run-studio.sh: run the Studio in a virtual X server with a window manager instead:" >&2
  echo "    xvfb-run -a -s '-screen 0 1920x1080x24' sh -c 'openbox & ./scripts/run-studio.sh'" >&2
  exit 1
fi
# The theme file opens as a new presentation on the sample theme with the theme's sample.
exec build/bin/corvantide-studio "$theme"
