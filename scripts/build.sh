#!/bin/sh
# Configures and builds into build/.  --sanitize builds with ASan and UBSan and treats
# warnings as errors (the configuration CI tests). Targets given after the options are
# built alone (everything otherwise): ./scripts/build.sh corvantide-viewer
#
# The sanitizer build is tuned for a cold build on a small machine: clang with lld
# (gcc takes twice the compile time and writes objects three to four times the size
# there), the libraries and tests in unity batches, line-table debug information (all that
# sanitizer reports print), the test framework's headers precompiled, the test programs' own
# sources unoptimised (a third of the compile time; they mostly call the optimised
# libraries), and no benchmarks
# (no test runs them). docs/building.md gives the figures.
set -eu
cd "$(dirname "$0")/.."
sanitize=OFF
targets=""
for arg in "$@"; do
  case "$arg" in
    --sanitize) sanitize=ON ;;
    -*) echo "usage: $0 [--sanitize] [TARGET...]" >&2; exit 2 ;;
    *) targets="$targets --target $arg" ;;
  esac
done
if [ $sanitize = ON ]; then
  set -- -DVQ_SANITIZE=ON -DVQ_WERROR=ON -DVQ_BENCH=OFF -DVQ_PCH=ON -DVQ_LINE_TABLES_ONLY=ON -DVQ_UNITY=ON -DVQ_TESTS_O0=ON
  if command -v clang++ >/dev/null && command -v clang >/dev/null; then
    set -- "$@" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
    if command -v ld.lld >/dev/null; then
      set -- "$@" -DVQ_LINKER=lld
    else
      set -- "$@" -DVQ_LINKER=
    fi
  fi
else
  set -- -DVQ_SANITIZE=OFF -DVQ_WERROR=OFF -DVQ_BENCH=ON -DVQ_PCH=OFF -DVQ_LINE_TABLES_ONLY=OFF -DVQ_UNITY=OFF -DVQ_TESTS_O0=OFF -DVQ_LINKER=
fi
cmake -S . -B build -G Ninja "$@"
# VQ_BUILD_JOBS caps the parallel jobs when several trees build on one machine.
jobs=${VQ_BUILD_JOBS:-$(nproc)}
# shellcheck disable=SC2086
if ! cmake --build build -j "$jobs" $targets; then
  [ $sanitize = ON ] || exit 1
  # Unity batches only save time: a clash of file-local names between two sources of a
  # batch must not fail the build, so it is built again without them (a real error fails
  # again).
  echo "build.sh: the unity build failed; building again without unity batches." \
       "If that passes, scripts/check-unity.sh lists the sources to keep out of the batches." >&2
  cmake -S . -B build -DVQ_UNITY=OFF
  # shellcheck disable=SC2086
  cmake --build build -j "$jobs" $targets
fi
