#!/usr/bin/env bash
# How fast the programs start, and whether a close signal in their first
# milliseconds ends them by the default action when they are started
# directly (not by korvane-machine, which passes the signals blocked
# through exec). This build beside a baseline build, e.g. one from before
# the window backend became a module, and beside the floor (/bin/true), in
# one run, the programs taken in turn so that the machine's load falls on
# each alike. Not a test: it prints the figures and their ratios.
#
#   BASELINE=BIN_FOLDER bench/start_up.sh [RUNS] [SIGNAL_TRIALS]   (default 200, 260)
#
# Start times (median of RUNS, ms): the recorder on a machine without its
# settings file (it starts, logs its message box headless and ends), the
# viewer scripted to close at once headless and on real windows (Qt,
# offscreen). A whole recorder run is no start time: runs in one second wait
# for the next, so that each has its own RunStamp. The signal attack sends
# SIGTERM, SIGHUP or SIGINT 0-12 ms after the exec of the recorder and
# counts the runs that ended by the default action, per delay (a machine
# with its settings, no turn-off times); before it, how long after the exec
# the handlers stand (the kernel's SigCgt), beside a shell's trap.
# BUILD_DIR names this build (default build/default); BASELINE may be left
# out, and then only this build is measured.
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-200}"
trials="${2:-260}"
build="${BUILD_DIR:-build/default}"
if [ ! -x "$build/bin/ORNREC" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" --target ORNREC ORNEX -j "$(nproc)" >/dev/null
fi
this="$PWD/$build/bin"
baseline="${BASELINE:-}"

machine="$(mktemp -d "${TMPDIR:-/tmp}/korvane-bench-start.XXXXXX")"
trap 'rm -rf "$machine"' EXIT
c="$machine/drive_c"
mkdir -p "$c/ORNEX" "$c/WINDOWS" "$c/DATA" "$machine/dosdevices"
ln -s "$c" "$machine/dosdevices/c:"
for n in $(seq 1 20); do echo "file $n" >"$c/DATA/file$n.txt"; done
# Drive c, no purge, every report item on, no turn-off times, temporary files ignored, no password.
printf 'c\r\n 0 \r\n-1 \r\n-1 \r\n-1 \r\n-1 \r\n-1 \r\n-1 \r\n-1 \r\n-1 \r\n 0 \r\n-1 \r\n\r\n 0 \r\n' >"$c/ORNEX/ORNEX.ini"
printf 'close MainForm user\n' >"$machine/close.txt"
bare="$machine/bare"
mkdir -p "$bare/drive_c/ORNEX"

export KORVANE_PREFIX="$machine" MACHINE="$machine" BARE="$bare" THIS="$this" BASELINE_BIN="$baseline" RUNS="$runs" TRIALS="$trials"
unset DISPLAY WAYLAND_DISPLAY
python3 - <<'PY'
import os, signal, statistics, subprocess, time

machine, runs, trials = os.environ["MACHINE"], int(os.environ["RUNS"]), int(os.environ["TRIALS"])
builds = [("this", os.environ["THIS"])]
if os.environ["BASELINE_BIN"]:
    builds.append(("baseline", os.environ["BASELINE_BIN"]))
base_env = dict(os.environ)
close = os.path.join(machine, "close.txt")
cases = [
    ("recorder", "ORNREC", {"KORVANE_UI": "headless", "KORVANE_PREFIX": os.environ["BARE"]}),
    ("viewer, headless", "ORNEX", {"KORVANE_UI": "script:" + close, "KORVANE_UI_LOG": "/dev/null"}),
    ("viewer, windows", "ORNEX", {"KORVANE_UI": "qt", "QT_QPA_PLATFORM": "offscreen", "KORVANE_UI_SCRIPT": close,
                                  "KORVANE_UI_LOG": "/dev/null"}),
]

def timed(argv, env):
    began = time.perf_counter()
    subprocess.run(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    return (time.perf_counter() - began) * 1000

floor = []
times = {(case, build): [] for case, _, _ in cases for build, _ in builds}
for run in range(runs):
    floor.append(timed(["/bin/true"], base_env))
    for case, program, env in cases:
        for build, folder in builds:
            times[(case, build)].append(timed([os.path.join(folder, program)], {**base_env, **env}))
floor_ms = statistics.median(floor)
print(f"start times, median of {runs} runs (ms); floor /bin/true {floor_ms:.2f}")
for case, _, _ in cases:
    line = f"  {case:18s}"
    for build, _ in builds:
        ms = statistics.median(times[(case, build)])
        line += f"  {build} {ms:7.2f} ({ms / floor_ms:5.1f}x floor)"
    if len(builds) == 2:
        line += f"  this/baseline {statistics.median(times[(case, 'this')]) / statistics.median(times[(case, 'baseline')]):.2f}"
    print(line)

# How long after the exec the close handlers stand, read from the kernel's
# record of the signals a process catches (SigCgt); the floor is a shell
# that sets a trap for the same signals.
close_bits = (1 << (signal.SIGHUP - 1)) | (1 << (signal.SIGINT - 1)) | (1 << (signal.SIGTERM - 1))

def handlers_stand_after(argv, env):
    began = time.perf_counter()
    child = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    took = None
    while took is None:
        try:
            with open(f"/proc/{child.pid}/status") as status:
                text = status.read()
        except OSError:
            break
        if "State:\tZ" in text:
            break
        if int(text.split("SigCgt:")[1].split()[0], 16) & close_bits == close_bits:
            took = (time.perf_counter() - began) * 1000
    child.wait()
    return took

handler_cases = [("floor, sh with a trap", ["/bin/sh", "-c", "trap : TERM HUP INT; sleep 0.02"], {})]
for program in ("ORNREC", "ORNEX"):
    for build, folder in builds:
        handler_cases.append((f"{program} {build}", [os.path.join(folder, program)],
                              {"KORVANE_UI": "headless", "KORVANE_PREFIX": os.environ["BARE"]}))
stand = {name: [] for name, _, _ in handler_cases}
for run in range(runs):
    for name, argv, env in handler_cases:
        took = handlers_stand_after(argv, {**base_env, **env})
        if took is not None:
            stand[name].append(took)
print(f"close handlers stand after the exec, median and 90th percentile of {runs} starts (ms):")
for name, _, _ in handler_cases:
    values = sorted(stand[name])
    if values:
        print(f"  {name:22s} {statistics.median(values):7.2f}  {values[int(len(values) * 0.9)]:7.2f}")

signals = [signal.SIGTERM, signal.SIGHUP, signal.SIGINT]
ended = {build: {} for build, _ in builds}
env = {**base_env, "KORVANE_UI": "headless"}
for k in range(trials):
    delay = k % 13
    for build, folder in builds:
        child = subprocess.Popen([os.path.join(folder, "ORNREC")], env=env, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        time.sleep(delay / 1000)
        child.send_signal(signals[k % 3])
        status = child.wait()
        count = ended[build].setdefault(delay, [0, 0])
        count[0] += status < 0
        count[1] += 1
print(f"close signals 0-12 ms after the exec of the recorder, not through korvane-machine ({trials} trials each):")
for build, _ in builds:
    total = sum(c[0] for c in ended[build].values())
    per_delay = " ".join(f"{d}:{c[0]}/{c[1]}" for d, c in sorted(ended[build].items()))
    print(f"  {build:8s} ended by the default action {total}/{trials}   per delay in ms: {per_delay}")
PY
