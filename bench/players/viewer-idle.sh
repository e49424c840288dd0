#!/bin/sh
# What an idle show costs: the Viewer playing a presentation at the end of its line in a
# virtual X server (Xvfb with openbox, 1920 x 1080), nothing moving, nobody pressing keys.
# Gives the Viewer's processor time per second of idle show, and its wake-ups a second:
# the times its threads went to sleep (voluntary context switches, all threads, from
# /proc), beside the theme's frame rate.
#
#   bench/players/viewer-idle.sh [--seconds N] [--viewer PROGRAM] [--file FILE.vqcv]
#                                [--keys N] [--strace]
#
# Defaults: 30 seconds, build/bin/corvantide-viewer, build/resources/sample/sample.vqcv
# (it asks for full screen), and 40 presses of the Right arrow, which put each next scene
# up at once, to reach the end of the sample's line; the show then settles for 3 seconds
# before the measured seconds start. --strace also counts the Viewer's system calls over
# the same seconds with strace -c -f (strace slows what it watches: the processor time of
# that run is not the figure to quote). Build without the sanitizers for figures.
set -eu
cd "$(dirname "$0")/../.."
seconds=30
viewer=build/bin/corvantide-viewer
file=build/resources/sample/sample.vqcv
keys=40
trace=no
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --viewer) viewer=$2; shift 2 ;;
    --file) file=$2; shift 2 ;;
    --keys) keys=$2; shift 2 ;;
    --strace) trace=yes; shift ;;
    *) echo "usage: $0 [--seconds N] [--viewer PROGRAM] [--file FILE.vqcv] [--keys N] [--strace]" >&2; exit 2 ;;
  esac
done
for tool in Xvfb openbox xdotool python3; do
  command -v "$tool" >/dev/null || { echo "viewer-idle.sh: $tool is missing (./scripts/install-deps.sh)" >&2; exit 1; }
done
[ $trace = no ] || command -v strace >/dev/null || { echo "viewer-idle.sh: strace is missing" >&2; exit 1; }
[ -x "$viewer" ] || { echo "viewer-idle.sh: no Viewer at $viewer (./scripts/build.sh corvantide-viewer)" >&2; exit 1; }
[ -f "$file" ] || { echo "viewer-idle.sh: no viewer file at $file (./scripts/build.sh sample_presentation)" >&2; exit 1; }

. bench/players/viewer-session.sh
viewer_session_start viewer-idle.sh
viewer_session_play "$viewer" "$file"
sleep 2
# To the end of the line.
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
i=0
while [ $i -lt "$keys" ]; do
  xdotool key --clearmodifiers Right
  sleep 0.1
  i=$((i + 1))
done
sleep 3

python3 - "$player" "$seconds" "$trace" "$work/strace.txt" <<'EOF'
import os, subprocess, sys, time

pid, seconds, trace, trace_path = int(sys.argv[1]), float(sys.argv[2]), sys.argv[3] == "yes", sys.argv[4]
ticks = os.sysconf("SC_CLK_TCK")

def processor_seconds():
    fields = open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / ticks

def switches():
    # Per thread: the times it slept of its own accord, and the times it was put off the
    # processor.
    per_thread = {}
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            status = open("/proc/%d/task/%s/status" % (pid, task)).read().splitlines()
            comm = open("/proc/%d/task/%s/comm" % (pid, task)).read().strip()
        except OSError:
            continue
        values = dict(line.split(":", 1) for line in status if ":" in line)
        per_thread[task] = (comm, int(values["voluntary_ctxt_switches"]), int(values["nonvoluntary_ctxt_switches"]))
    return per_thread

load = open("/proc/loadavg").read().split()[0]
tracer = None
if trace:
    tracer = subprocess.Popen(["strace", "-c", "-f", "-p", str(pid), "-o", trace_path],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(0.5)
start = time.monotonic()
cpu_start = processor_seconds()
before = switches()
time.sleep(seconds)
after = switches()
cpu = processor_seconds() - cpu_start
elapsed = time.monotonic() - start
if tracer:
    tracer.send_signal(2)
    tracer.wait(timeout=20)

voluntary = 0
involuntary = 0
rows = []
for task, (comm, v, n) in after.items():
    v0, n0 = (before[task][1], before[task][2]) if task in before else (0, 0)
    voluntary += v - v0
    involuntary += n - n0
    if v - v0 > 0:
        rows.append((v - v0, comm, task))
print("idle show: %.1f s (load average %s)" % (elapsed, load))
print("processor time: %.3f s, %.4f s per second (%.2f%% of one core)" % (cpu, cpu / elapsed, 100 * cpu / elapsed))
print("wake-ups: %.1f a second (%d sleeps, %d put off the processor)" % (voluntary / elapsed, voluntary, involuntary))
for count, comm, task in sorted(rows, reverse=True)[:6]:
    print("  thread %s (%s): %.1f a second" % (task, comm, count / elapsed))
if trace:
    print("system calls (strace -c -f):")
    print(open(trace_path).read())
EOF
kill -0 "$player" 2>/dev/null || { echo "viewer-idle.sh: the Viewer ended during the run:" >&2; cat "$work/viewer.log" >&2; exit 1; }
