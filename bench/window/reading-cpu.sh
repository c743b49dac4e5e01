#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The reading CPU figure, precise: CPU time in nanoseconds (the scheduler's
# own count of every thread, /proc/PID/task/*/schedstat) while a page is typed
# at "text wait 1" (18 ms a character) and then while the page waits with its
# wait mark, for the program at scale 1 against typing-window, a plain widget
# typing the same text at the same pace, and optionally another build of the
# program. The runs alternate, round after round, on one Xvfb server of their
# own; each run prints its figures and the end a median [min-max] per name.
# A figure gives the share of one core the process took, the server's share
# in the same stretch (what its frames cost the display) and the process's
# wake-ups a second (times its threads were put on a core).
#
# With perf at hand, one more run of each program counts its writes to the
# display server a second while it types (a frame is one write, and one
# more for each time the window waits for the server).
#
# Usage: reading-cpu.sh [BUILD_DIR] [OTHER_KADOR]
# Environment: ROUNDS (8), CPUS (cores for the server and the runs, e.g.
# 12,13; none: not pinned), FIGURES_DISPLAY (:99), TYPING (from-to seconds,
# 0.6-3.6), WAITING (page wait, 7-10), MODES (the program's window sizes:
# any of 1, 2 (scales) and full; 1).
set -e
build="$(cd "${1:-$(dirname "$0")/../../build}" && pwd)"
other="$2"
kador="$build/kador"
tool="$build/tools/kador-tool"
typing="$build/bench/window/typing-window"
demo="$build/demo"
rounds="${ROUNDS:-8}"
display="${FIGURES_DISPLAY:-:99}"
for f in "$kador" "$tool" "$typing" "$demo/gothic2.dat" "$demo/Graphics/bg1.gsa" ${other:+"$other"}; do
    [ -e "$f" ] || { echo "reading-cpu: missing $f (build the project and the demo first)" >&2; exit 2; }
done
command -v Xvfb > /dev/null || { echo "reading-cpu: needs Xvfb (scripts/install-deps.sh)" >&2; exit 2; }
pin=""
[ -n "$CPUS" ] && pin="taskset -c $CPUS"

work="$(mktemp -d /tmp/kador-reading-XXXXXX)"
server=""
trap '[ -n "$server" ] && kill "$server" 2> /dev/null; rm -rf "$work"' EXIT
# The reading game of window-figures.sh: twelve lines typed without a wait.
. "$(dirname "$0")/figure-games.sh"
reading_game "$work" "$demo" "$tool"

socket="/tmp/.X11-unix/X${display#:}"
[ -e "$socket" ] && { echo "reading-cpu: display $display is taken (FIGURES_DISPLAY picks another)" >&2; exit 2; }
$pin Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
server=$!
for i in $(seq 50); do [ -S "$socket" ] && break; sleep 0.1; done
[ -S "$socket" ] && kill -0 "$server" 2> /dev/null || { echo "reading-cpu: Xvfb did not start on $display" >&2; exit 2; }

DISPLAY="$display" python3 - "$server" "$rounds" "${TYPING:-0.6-3.6}" \
    "${WAITING:-7-10}" "$pin" "$work" "$typing" "$kador" "$other" "${MODES:-1}" <<'PY'
import os, shutil, statistics, subprocess, sys, time

server, rounds, typing, waiting, pin, work, typing_window, kador, other, modes = sys.argv[1:]
rounds = int(rounds)
span = lambda s: tuple(float(x) for x in s.split("-"))
pin = pin.split()

def tasks(pid):
    """Per thread: (nanoseconds on a core, times put on a core)."""
    out = {}
    base = f"/proc/{pid}/task"
    for tid in os.listdir(base):
        try:
            with open(f"{base}/{tid}/schedstat") as f:
                run, _, slices = (int(x) for x in f.read().split())
            out[tid] = (run, slices)
        except (OSError, ValueError):
            pass
    return out

runs_started = 0

def start(command):
    """The command running with a settings folder of its own: a window
    remembered from another run (full screen) would overrule its size."""
    global runs_started
    runs_started += 1
    env = dict(os.environ, XDG_CONFIG_HOME=f"{work}/config-{runs_started}")
    return subprocess.Popen(pin + command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)

def sample(command, begin, end):
    p = start(command)
    t0 = time.monotonic()
    time.sleep(max(0.0, t0 + begin - time.monotonic()))
    a, sa, ta = tasks(p.pid), tasks(server), time.monotonic()
    time.sleep(max(0.0, t0 + end - time.monotonic()))
    b, sb, tb = tasks(p.pid), tasks(server), time.monotonic()
    p.terminate()
    try:
        p.wait(5)
    except subprocess.TimeoutExpired:
        p.kill()
        p.wait()
    # A thread started in the stretch counts from zero; one ended in it is
    # missed (the count says so).
    ended = len(set(a) - set(b))
    run = sum(v[0] - a.get(t, (0, 0))[0] for t, v in b.items())
    slices = sum(v[1] - a.get(t, (0, 0))[1] for t, v in b.items())
    srv = sum(v[0] - sa.get(t, (0, 0))[0] for t, v in sb.items())
    wall = tb - ta
    return 100 * run / 1e9 / wall, 100 * srv / 1e9 / wall, slices / wall, ended

reading = f"{work}/reading"
programs = [("typing-window", [typing_window, f"{work}/bg1.png", f"{work}/reading-lines.txt", "18"], False)]
for mode in modes.split():
    size = ["--fullscreen"] if mode == "full" else ["--scale", mode]
    label = " full screen" if mode == "full" else f" scale {mode}"
    programs.append(("kador" + label, [kador] + size + [reading], True))
    if other:
        programs.append(("other" + label, [other] + size + [reading], True))
runs = []
for (name, command, waits) in programs:
    runs.append((f"{name}, typing", command, span(typing)))
    if waits:
        runs.append((f"{name}, page wait", command, span(waiting)))
figures = {name: [] for name, _, _ in runs}
for r in range(rounds):
    # Each round starts one further along, so no name always runs first.
    for i in range(len(runs)):
        name, command, (begin, end) = runs[(i + r) % len(runs)]
        cpu, srv, wakes, ended = sample(command, begin, end)
        figures[name].append((cpu, srv, wakes))
        note = f", {ended} thread(s) ended unseen" if ended else ""
        print(f"round {r + 1} {name:<32} cpu {cpu:6.3f} %  server {srv:6.3f} %  "
              f"wake-ups {wakes:6.1f}/s{note}", flush=True)
print(f"\nmedian [min-max] of {rounds} rounds, % of one core ({typing} s typing, {waiting} s page wait):")
for name, xs in figures.items():
    parts = []
    for k, label in ((0, "cpu"), (1, "server"), (2, "wake-ups/s")):
        v = [x[k] for x in xs]
        parts.append(f"{label} {statistics.median(v):.3f} [{min(v):.3f}-{max(v):.3f}]")
    print(f"  {name:<32} " + "  ".join(parts))

def writes(command, begin, end):
    """Writes to the display server a second in the stretch (perf's count of
    the write system calls xcb makes)."""
    p = start(command)
    time.sleep(begin)
    events = "syscalls:sys_enter_writev,syscalls:sys_enter_sendmsg"
    out = subprocess.run(["perf", "stat", "-x,", "-e", events, "-p", str(p.pid), "--", "sleep", str(end - begin)],
                         capture_output=True, text=True).stderr
    p.terminate()
    p.wait()
    counts = [line.split(",")[0] for line in out.splitlines() if "sys_enter" in line]
    if not counts or not all(c.isdigit() for c in counts):
        return None
    return sum(int(c) for c in counts) / (end - begin)

if shutil.which("perf"):
    print("\nwrites to the display server a second while typing (one more run each):")
    for name, command, _ in programs:
        rate = writes(command, *span(typing))
        print(f"  {name:<32} " + (f"{rate:.1f}" if rate is not None else "(perf cannot count them here)"))
PY
