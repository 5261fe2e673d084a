#!/usr/bin/env bash
# The sweep of mtforward against the same recursion written with numpy over
# all frequencies at once: sweep_bench's tenLayerSweep and bench/sweep_numpy.py
# on tenLayerSweep's model, both pinned to one core, taking turns, and the
# ratio of their medians (ours / numpy). Before the timing, the numpy sweep is
# checked against a report of mtforward on the same model.
#
#   SWEEP_BUILD   build directory, configured with the benchmarks (default build-bench)
#   SWEEP_CORE    the core both run on (default: the last one)
#   SWEEP_ROUNDS  turns of each (default 5, at least 3)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${SWEEP_BUILD:-build-bench}"
core="${SWEEP_CORE:-$(($(nproc) - 1))}"
rounds="${SWEEP_ROUNDS:-5}"
[ "$rounds" -ge 3 ] || { echo "sweep_vs_numpy.sh: SWEEP_ROUNDS must be at least 3" >&2; exit 2; }

# Debian's numpy serves Debian's Python, whatever python3 comes first on PATH.
python=/usr/bin/python3
if ! "$python" -c 'import numpy' 2>/dev/null; then
  if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
    echo "== installing python3-numpy"
    apt-get install -y python3-numpy >/dev/null 2>&1 ||
      { apt-get update >/dev/null && apt-get install -y python3-numpy >/dev/null; }
  else
    echo "sweep_vs_numpy.sh: $python has no numpy: install Debian's python3-numpy" \
      "(apt-get install python3-numpy, as root) and run this again" >&2
    exit 2
  fi
fi

if [ ! -x "$build/bench/sweep_bench" ] || [ ! -x "$build/mtforward/mtforward" ]; then
  echo "== building sweep_bench and mtforward in $build"
  cmake -S . -B "$build" -DTEXTIO_BENCH=ON -DTEXTIO_TESTS=OFF >/dev/null
  cmake --build "$build" -j"$(nproc)" --target sweep_bench mtforward >/dev/null
fi

# The model is tenLayerSweep's own, taken from its source: count, resistivities, thicknesses.
model="$(grep -o 'layerModel = {10, {[^}]*}, {[^}]*}}' bench/sweep_bench.cpp | tr -c '0-9.\n' ' ' | tr -s ' ')"
[ -n "$model" ] || { echo "sweep_vs_numpy.sh: tenLayerSweep's model not found in bench/sweep_bench.cpp" >&2; exit 2; }
echo "== model:$model"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
set -- $model
layers="$1"
shift
{ echo "$layers"; echo "${*:1:layers}"; echo "${*:layers+1}"; } >"$scratch/answers"
"$build/mtforward/mtforward" "$scratch/report" <"$scratch/answers" >/dev/null
"$python" bench/sweep_numpy.py --check "$scratch/report" --repeats 3 --number 10 $model | grep -v '^numpy sweep'

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "== $rounds turns on core $core (microseconds per sweep, median of each turn)"
for round in $(seq "$rounds"); do
  ours="$(taskset -c "$core" "$build/bench/sweep_bench" --benchmark_filter='^tenLayerSweep$' \
    --benchmark_repetitions=9 --benchmark_format=csv 2>/dev/null |
    awk -F, '$1 == "\"tenLayerSweep\"" { print $3 }' | median)"
  theirs="$(taskset -c "$core" "$python" bench/sweep_numpy.py --repeats 31 --number 100 $model |
    sed -n 's/^numpy sweep: median \([0-9.]*\) us.*/\1/p')"
  echo "$ours $theirs" >>"$scratch/turns"
  printf '   turn %d: ours %8.1f   numpy %8.1f   ratio %.3f\n' "$round" "$ours" "$theirs" \
    "$(awk -v a="$ours" -v b="$theirs" 'BEGIN { print a / b }')"
done
ours="$(cut -d' ' -f1 "$scratch/turns" | median)"
theirs="$(cut -d' ' -f2 "$scratch/turns" | median)"
printf '== medians: ours %.1f us, numpy %.1f us: ours / numpy = %.3f\n' "$ours" "$theirs" \
  "$(awk -v a="$ours" -v b="$theirs" 'BEGIN { print a / b }')"
