#!/usr/bin/env bash
# How fast mtforward reads filler before its first value: 50 MB of blank lines,
# and one 50 MB line of blanks, each followed by a one-layer model, from a file
# and through a pipe (from cat). Runs are interleaved (every case once per
# round), pinned to one core, ten rounds; prints the medians.
#
# The rate is the filler's size over the program's own processor time (user
# plus system, from wait4), so that a pipe's writer, which shares the core,
# does not count; the wall-clock time is shown beside it. Peak is the peak
# resident size of one more run (where /usr/bin/time is installed). "floor" is the rate asked for: 1000 MB/s from a
# file, 500 MB/s through a pipe. Given a second program (an older build, say),
# it runs in the same rounds and its rate is shown as a ratio.
#
#   bench/input_throughput.sh [path/to/mtforward [path/to/other/mtforward]]
#       (default build/mtforward/mtforward)
#   MEGABYTES   size of the filler (default 50); the rate should not change with it
#   ROUNDS      rounds of runs (default 10)
#   CPU         the core to pin to (default: the last one this process may use)
set -euo pipefail
cd "$(dirname "$0")/.."

program="$(realpath "${1:-build/mtforward/mtforward}")"
[ -x "$program" ] || { echo "no program at $program (build first)" >&2; exit 2; }
other=""
if [ $# -ge 2 ]; then
  other="$(realpath "$2")"
  [ -x "$other" ] || { echo "no program at $other" >&2; exit 2; }
fi
command -v python3 >/dev/null || { echo "input_throughput.sh: python3 is needed" >&2; exit 2; }
megabytes="${MEGABYTES:-50}"
rounds="${ROUNDS:-10}"
cpu="${CPU:-$(taskset -pc $$ 2>/dev/null | sed 's/.*: *//; s/.*[,-]//')}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

make_input() {  # file, fill byte, then the tail
  head -c $((megabytes * 1024 * 1024)) /dev/zero | tr '\0' "$2" >"$work/$1"
  printf '%b' "$3" >>"$work/$1"
}
make_input blank-lines '\n' '1\n100\n\n'
make_input one-line ' ' '\n1\n100\n\n'

pin=()
[ -n "$cpu" ] && command -v taskset >/dev/null && pin=(taskset -c "$cpu")
"${pin[@]}" python3 - "$work" "$megabytes" "$rounds" "$program" $other <<'EOF'
import os, statistics, sys, time

work, megabytes, rounds = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
programs = sys.argv[4:]
cases = [("blank lines", "blank-lines"), ("one line of blanks", "one-line")]
ways = [("file", 1000.0), ("pipe", 500.0)]

def run(program, name, way, peak=False):
    """One run in `work`: its processor seconds, wall seconds and peak kB.
    A child forked from here keeps this interpreter's resident size in its
    peak, even after exec: the peak is measured by time(1), which forks the
    program from a small process of its own."""
    source = os.open(os.path.join(work, name), os.O_RDONLY)
    out = os.open(os.path.join(work, "stdout"), os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
    writer = None
    if way == "pipe":
        read_end, write_end = os.pipe()
        writer = os.fork()
        if writer == 0:
            os.dup2(source, 0)
            os.dup2(write_end, 1)
            os.execvp("cat", ["cat"])
        os.close(write_end)
        stdin = read_end
    else:
        stdin = source
    start = time.perf_counter()
    pid = os.fork()
    if pid == 0:
        os.chdir(work)
        os.dup2(stdin, 0)
        os.dup2(out, 1)
        if peak:
            os.execv(TIME, [TIME, "-f", "%M", "-o", "peak", program, "report.txt"])
        os.execv(program, [program, "report.txt"])
    os.close(stdin)
    if way == "pipe":
        os.close(source)
    os.close(out)
    _, status, usage = os.wait4(pid, 0)
    wall = time.perf_counter() - start
    if peak:
        with open(os.path.join(work, "peak")) as measured:
            usage = [0, 0, int(measured.read().split()[-1])]
    if writer:
        os.waitpid(writer, 0)
    with open(os.path.join(work, "stdout"), "rb") as shown:
        if status != 0 or b"Stop - Program terminated" not in shown.read():
            sys.exit(f"{name} by {way}: the run did not end normally")
    if peak:
        return 0, wall, usage[2]
    return usage.ru_utime + usage.ru_stime, wall, usage.ru_maxrss

TIME = "/usr/bin/time"
peaks = {}
if os.access(TIME, os.X_OK):
    peaks = {(program, name, way): run(program, name, way, peak=True)[2]
             for program in programs for _, name in cases for way, _ in ways}
results = {}
for _ in range(rounds):
    for program in programs:
        for _, name in cases:
            for way, _ in ways:
                results.setdefault((program, name, way), []).append(run(program, name, way))

for label, name in cases:
    for way, floor in ways:
        runs = results[(programs[0], name, way)]
        cpu = statistics.median(r[0] for r in runs)
        wall = statistics.median(r[1] for r in runs)
        peak = peaks.get((programs[0], name, way), "?")
        rate = megabytes / cpu
        line = (f"{label + ', ' + way:<26} {rate:7.0f} MB/s = {rate / floor:4.2f} x floor"
                f" ({megabytes} MB in {cpu:.3f} s of processor time, {wall:.3f} s wall; peak {peak} kB)")
        if len(programs) > 1:
            old = statistics.median(r[0] for r in results[(programs[1], name, way)])
            line += f"; {old / cpu:.1f} x the other program"
        print(line)
print(f"medians of {rounds} interleaved rounds" + (f", pinned to core {os.sched_getaffinity(0)}" if len(os.sched_getaffinity(0)) == 1 else ""))
EOF
