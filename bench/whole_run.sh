#!/usr/bin/env bash
# A whole run of mtforward against its floor, a plain C program that reads the
# same answers to their end and writes 110 lines of three numbers with fprintf
# (bench/whole_run_floor.c): the ten-layer model, answers on standard input,
# report written. Prints both ratios, mtforward over the floor:
#   - instructions of the whole process, start-up included (valgrind's
#     callgrind), and the sweep's share of mtforward's;
#   - the medians of the wall times of RUNS runs of each, the two run in turn
#     on one core (bench/whole_run_timer.c, under taskset).
#
#   bench/whole_run.sh
#   BENCH_BUILD  build directory, configured here with the benchmarks (default build-bench)
#   RUNS         timed runs of each program (default 60)
#   CPU          the core the runs are pinned to (default: the last one)
set -euo pipefail
cd "$(dirname "$0")/.."

build="${BENCH_BUILD:-build-bench}"
runs="${RUNS:-60}"
cpu="${CPU:-$(($(nproc) - 1))}"
for tool in valgrind taskset; do
  command -v "$tool" >/dev/null || { echo "whole_run.sh: $tool is needed" >&2; exit 2; }
done

cmake -S . -B "$build" -DTEXTIO_BENCH=ON -DTEXTIO_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target mtforward whole_run_floor whole_run_timer >/dev/null
ours="$(realpath "$build/mtforward/mtforward")"
floor="$(realpath "$build/bench/whole_run_floor")"
timer="$(realpath "$build/bench/whole_run_timer")"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
printf '10\n10 300 5 1000 20 2 500 50 3000 100\n100 250 80 1500 30 600 40 2500 700\n' >"$work/answers"

# Instructions of one whole run, as callgrind counts them; further options
# narrow the count (the sweep alone).
instructions() {  # program, name, callgrind options...
  local program="$1" name="$2"
  shift 2
  valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.$name" "$@" \
    "$program" "$work/report.$name" <"$work/answers" >"$work/console.$name" 2>"$work/valgrind.$name" ||
    { cat "$work/valgrind.$name" >&2; echo "whole_run.sh: $program failed under valgrind" >&2; exit 1; }
  sed -n 's/^==[0-9]*== Collected : \([0-9]*\)$/\1/p' "$work/valgrind.$name"
}

ours_instructions=$(instructions "$ours" ours)
floor_instructions=$(instructions "$floor" floor)
sweep_instructions=$(instructions "$ours" sweep --toggle-collect='mtforward::sweepFrequencies*')
lines=$(wc -l <"$work/report.ours")
[ "$lines" -eq 110 ] || { echo "whole_run.sh: mtforward wrote $lines lines, not 110" >&2; exit 1; }

taskset -c "$cpu" "$timer" "$runs" "$work/answers" "$work/report.timed" "$ours" "$floor" >"$work/times"
median() {  # column of the times
  cut -d' ' -f"$1" "$work/times" | sort -n |
    awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
ours_wall=$(median 1)
floor_wall=$(median 2)

awk -v oi="$ours_instructions" -v fi="$floor_instructions" -v si="$sweep_instructions" \
    -v ow="$ours_wall" -v fw="$floor_wall" -v runs="$runs" -v cpu="$cpu" 'BEGIN {
  printf "instructions   mtforward %9d   floor %9d   ratio %.3f  (goal at most 1.5)\n", oi, fi, oi / fi
  printf "  the sweep    %9d of them (%.1f %%); the rest of the run %d, %.3f of the floor\n",
    si, 100 * si / oi, oi - si, (oi - si) / fi
  printf "wall median    mtforward %7.1f us   floor %7.1f us   ratio %.3f  (goal at most 1.2; %d runs each, in turn, core %d)\n",
    ow / 1000, fw / 1000, ow / fw, runs, cpu
}'
