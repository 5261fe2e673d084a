#!/usr/bin/env bash
# Runs the hostile-input harness (tests/e2e/hostile_test.cpp) at scale: N
# generated inputs for each program, shared out over parallel jobs that each
# make their own inputs from a seed of their own, then prints how many inputs
# each program got, how their runs ended, and every failure with its input.
#
#   scripts/hostile.sh [N]     at least N inputs per program (default 100000;
#                              each job rounds its share up to whole rounds of kinds)
#   HOSTILE_JOBS   parallel jobs (default: the number of cores)
#   HOSTILE_SEED   the first job's seed; job k uses it + 2k (default 0x5EED1987,
#                  as the test suite); a failure is made again with that job's
#                  HOSTILE_SEED and HOSTILE_RUNS, both printed with it
#   HOSTILE_BUILD  build directory (default build)
# Exits 1 when any run ended in a way the programs do not document.
set -euo pipefail
cd "$(dirname "$0")/.."

total=${1:-100000}
jobs=${HOSTILE_JOBS:-$(nproc)}
base=$((${HOSTILE_SEED:-0x5EED1987}))
build=${HOSTILE_BUILD:-build}
case $total in '' | *[!0-9]*) echo "usage: scripts/hostile.sh [N]" >&2; exit 2 ;; esac
[ "$total" -ge 1 ] && [ "$jobs" -ge 1 ] || { echo "N and HOSTILE_JOBS must be at least 1" >&2; exit 2; }

cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" --target e2e_hostile_test mtforward colecole >/dev/null
harness="$build/tests/e2e_hostile_test"

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
per_job=$(((total + jobs - 1) / jobs))
echo "hostile inputs: $total per program in $jobs jobs of $per_job, seeds $base + 2k"

start=$(date +%s.%N)
pids=()
for ((k = 0; k < jobs; k++)); do
  HOSTILE_SEED=$((base + 2 * k)) HOSTILE_RUNS=$per_job "$harness" --gtest_brief=1 </dev/null \
    >"$logs/$k.log" 2>&1 &
  pids+=($!)
done
failed_jobs=()
for ((k = 0; k < jobs; k++)); do
  wait "${pids[k]}" || failed_jobs+=("$k")
done
end=$(date +%s.%N)

# Each job prints, per program, "<program> outcomes:" and then "count  outcome"
# lines; a program whose harness stopped at its tenth failure prints none.
for ((k = 0; k < jobs; k++)); do sed "s/^/$k\t/" "$logs/$k.log"; done | awk -F'\t' -v jobs="$jobs" '
  $2 ~ /^(mtforward|colecole) outcomes:$/ { split($2, w, " "); program = w[1]; reported[program]++; next }
  program != "" && match($2, /^ *[0-9]+  /) {
    count = substr($2, 1, RLENGTH) + 0
    outcome = substr($2, RLENGTH + 1)
    inputs[program] += count
    ends[program, outcome] += count
    next
  }
  { program = "" }
  END {
    n = split("mtforward colecole", programs, " ")
    for (i = 1; i <= n; i++) {
      p = programs[i]
      printf "%s: %d inputs\n", p, inputs[p]
      if (reported[p] < jobs)
        printf "  (%d of %d jobs stopped at their tenth failure: their inputs are not counted)\n", jobs - reported[p], jobs
      for (key in ends) {
        split(key, part, SUBSEP)
        if (part[1] == p) printf "%9d  %s\n", ends[key], part[2] | "sort -k2"
      }
      close("sort -k2")
    }
  }'

status=0
if [ ${#failed_jobs[@]} -eq 0 ]; then
  echo "failures: none"
else
  status=1
  for k in "${failed_jobs[@]}"; do
    echo "failures in job $k (HOSTILE_SEED=$((base + 2 * k)) HOSTILE_RUNS=$per_job):"
    # GoogleTest's failure blocks: from the "Failure" line to the next status line.
    awk '/: Failure$/ { on = 1 } /^\[/ { on = 0 } on' "$logs/$k.log"
    grep -q ': Failure$' "$logs/$k.log" || tail -20 "$logs/$k.log"
  done
fi
awk -v s="$start" -v e="$end" 'BEGIN { printf "wall time: %.1f s\n", e - s }'
exit $status
