#!/usr/bin/env bash
# The Designer's start-up to its first window: starts the program (a Release build's, by
# default build-rel) in a virtual X server of its own N times (default 5) and prints, for
# each start, the milliseconds until its frame is shown, then the median. The design
# opened is none: the frame comes with the start page, as a user's first start does.
#   bench/designer/window_startup.sh [program] [runs]
set -euo pipefail
program=${1:-build-rel/bin/corvantide-designer}
runs=${2:-5}
folder=$(mktemp -d)
trap 'kill $server 2>/dev/null || true; rm -rf "$folder"' EXIT
display=:$((200 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
server=$!
for _ in $(seq 100); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.05; done
mkdir -p "$folder/program/Themes" "$folder/home"
times=()
for run in $(seq "$runs"); do
    start=$(date +%s%N)
    DISPLAY=$display HOME=$folder/home XDG_CONFIG_HOME=$folder/home/.config \
        VQ_DESIGNER_PROGRAM_FOLDER=$folder/program VQ_STUDIO_PROGRAM_FOLDER=$folder/program \
        "$program" --no-splash >"$folder/program.log" 2>&1 &
    pid=$!
    # Asked every 20 ms (xdotool's own --sync waits half a second between its looks).
    until DISPLAY=$display xdotool search --onlyvisible --name "^Corvantide Designer" >/dev/null 2>&1; do
        sleep 0.02
    done
    end=$(date +%s%N)
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    ms=$(((end - start) / 1000000))
    times+=("$ms")
    echo "start $run: $ms ms"
done
printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print "median: " a[int((NR+1)/2)] " ms"}'
