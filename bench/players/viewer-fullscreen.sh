#!/bin/sh
# The Viewer playing the sample presentation full screen at 1920 x 1080 in a virtual X
# server (Xvfb, with openbox as the window manager): the processor time the Viewer takes
# per second of show, and the frames it draws per second while the stage moves, beside
# the theme's frame rate.
#
#   bench/players/viewer-fullscreen.sh [--seconds N] [--viewer PROGRAM] [--file FILE.vqcv]
#                                      [--rate FPS] [--step SECONDS] [--spinner]
#
# Defaults: 30 seconds, build/bin/corvantide-viewer, build/resources/sample/sample.vqcv
# (the sample asks for full screen), the sample theme's 24 frames a second, and a key
# every 3 seconds that walks the sample round: Space, Enter (into the branch), Space,
# Left twice (back to where the branch starts), Space twice (to the end), Left three
# times (back to the first scene). Space and Enter fade actors in and out; the arrows
# put the scene's stage up at once.
#
# --spinner plays bench/players/spinner.movie instead (made here with build/bin/swfbuild
# and build/bin/vqsample): a bar that turns on every frame, so the stage moves all the
# time whether or not a show runs.
#
# Frames are counted from outside: Xvfb keeps its screen in a memory-mapped file (-fbdir),
# whose every eighth row is read every millisecond; a change of those rows is a frame
# drawn (changes closer than 0.4 of a frame's time count as one, since a frame may reach
# the screen in pieces). Runs of six or more frames less than a quarter second apart are
# the stage moving. While the stage moves, the median time between frames gives the frame rate
# held. Processor time is the Viewer's user and system time (all its threads) from
# /proc over the measured seconds. Build without the sanitizers for figures
# (./scripts/build.sh corvantide-viewer sample_presentation).
set -eu
cd "$(dirname "$0")/../.."
seconds=30
viewer=build/bin/corvantide-viewer
file=build/resources/sample/sample.vqcv
rate=24
step=3
spinner=no
while [ $# -gt 0 ]; do
  case "$1" in
    --spinner) spinner=yes; shift ;;
    --seconds) seconds=$2; shift 2 ;;
    --viewer) viewer=$2; shift 2 ;;
    --file) file=$2; shift 2 ;;
    --rate) rate=$2; shift 2 ;;
    --step) step=$2; shift 2 ;;
    *) echo "usage: $0 [--seconds N] [--viewer PROGRAM] [--file FILE.vqcv] [--rate FPS] [--step SECONDS] [--spinner]" >&2
       exit 2 ;;
  esac
done
for tool in Xvfb openbox xdotool python3; do
  command -v "$tool" >/dev/null || { echo "viewer-fullscreen.sh: $tool is missing (./scripts/install-deps.sh)" >&2; exit 1; }
done
[ -x "$viewer" ] || { echo "viewer-fullscreen.sh: no Viewer at $viewer (./scripts/build.sh corvantide-viewer)" >&2; exit 1; }

. bench/players/viewer-session.sh

if [ $spinner = yes ]; then
  tools=$(dirname "$viewer")
  "$tools/swfbuild" -o "$work/spinner.swf" bench/players/spinner.movie
  "$tools/vqsample" --theme "$work/spinner.swf" --out "$work/spinner.vqcv"
  file=$work/spinner.vqcv
fi
[ -f "$file" ] || { echo "viewer-fullscreen.sh: no viewer file at $file (./scripts/build.sh sample_presentation)" >&2; exit 1; }

viewer_session_start viewer-fullscreen.sh -fbdir "$work"
viewer_session_play "$viewer" "$file"
# Full screen: the window covers the whole screen.
fullscreen=no
for _ in $(seq 50); do
  geometry=$(xdotool getwindowgeometry "$window" 2>/dev/null | sed -n 's/.*Geometry: //p')
  [ "$geometry" = "1920x1080" ] && { fullscreen=yes; break; }
  sleep 0.1
done
[ $fullscreen = yes ] || echo "viewer-fullscreen.sh: the Viewer is not full screen (its window is $geometry)" >&2
sleep 1

python3 - "$work/Xvfb_screen0" "$player" "$window" "$seconds" "$rate" "$step" <<'EOF'
import mmap, os, statistics, struct, subprocess, sys, time

screen_path, pid, window = sys.argv[1], int(sys.argv[2]), sys.argv[3]
seconds, rate, step = float(sys.argv[4]), float(sys.argv[5]), float(sys.argv[6])

# The X window dump that Xvfb keeps: a big-endian header whose first word is its size,
# then the colour map (ncolors entries of 12 bytes), then the rows.
f = open(screen_path, "rb")
screen = mmap.mmap(f.fileno(), 0, access=mmap.ACCESS_READ)
header = struct.unpack(">25I", screen[:100])
header_size, width, height, bits_per_pixel, bytes_per_line, ncolors = (
    header[0], header[4], header[5], header[11], header[12], header[19])
pixels = header_size + 12 * ncolors
# Every eighth row, whole: a fade changes a light panel by a level or two a frame, which
# only many pixels show.
rows = [pixels + y * bytes_per_line for y in range(0, height, 8)]

def grid():
    return b"".join(screen[r:r + bytes_per_line] for r in rows)

def processor_seconds():
    fields = open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

def key(name):
    # Keys go to the active window, as a user's would (the toolkit ignores sent events).
    for command in (["xdotool", "windowactivate", "--sync", window], ["xdotool", "key", "--clearmodifiers", name]):
        subprocess.run(command, check=False, timeout=5, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

start = time.monotonic()
cpu_start = processor_seconds()
last = grid()
changes = []
next_key = start + step
keys = 0
walk = ["space", "Return", "space", "Left", "Left", "space", "space", "Left", "Left", "Left"]
while True:
    now = time.monotonic()
    if now - start >= seconds:
        break
    if now >= next_key:
        key(walk[keys % len(walk)])
        keys += 1
        next_key += step
    current = grid()
    if current != last:
        # One frame may reach the screen in several pieces: changes within 0.4 of a
        # frame's time of the frame's first count once.
        if not changes or now - changes[-1] > 0.4 / rate:
            changes.append(now)
        last = current
    time.sleep(0.001)
elapsed = time.monotonic() - start
cpu = processor_seconds() - cpu_start

# Frame intervals while the stage moves: runs of at least six frames with gaps shorter
# than a quarter second (a scene put up at once is a frame or two, not movement).
intervals = []
run = []
for a, b in zip(changes, changes[1:]):
    if b - a < 0.25:
        run.append(b - a)
        continue
    if len(run) >= 5:
        intervals += run
    run = []
if len(run) >= 5:
    intervals += run
moving = sum(intervals)
print("show: %.1f s at 1920x1080, %d key presses, %d frames seen changing" % (elapsed, keys, len(changes)))
print("processor time: %.2f s, %.3f s per second of show (%.0f%% of one core)" % (cpu, cpu / elapsed, 100 * cpu / elapsed))
if intervals:
    held = 1.0 / statistics.median(intervals)
    print("while the stage moved (%.1f s): %.1f frames a second (median frame time %.1f ms; theme rate %g)" %
          (moving, held, 1000 * statistics.median(intervals), rate))
    print("frame rate held: %s" % ("yes" if held >= 0.9 * rate else "no"))
else:
    print("the stage never moved for six frames in a row: no frame rate to report")
EOF
kill -0 "$player" 2>/dev/null || { echo "viewer-fullscreen.sh: the Viewer ended during the run:" >&2; cat "$work/viewer.log" >&2; exit 1; }
