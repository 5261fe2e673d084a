#!/usr/bin/env bash
# Builds the libFuzzer targets with clang++ and runs each for a bounded time
# on its checked-in seed corpus. Fails on any finding (crash, broken property,
# leak, timeout or memory blow-up); the input that caused it is kept in the
# work directory and printed.
#
#   FUZZ_SECONDS   seconds per target (default 40)
#   FUZZ_BUILD     build directory (default build-fuzz)
#   FUZZ_WORK      where new corpus entries and findings go (default $FUZZ_BUILD/fuzz-work)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${FUZZ_SECONDS:-40}"
build="${FUZZ_BUILD:-build-fuzz}"
work="${FUZZ_WORK:-$build/fuzz-work}"
targets=(listread readlines formatfixed formattedwrite)

command -v clang++ >/dev/null || { echo "fuzz.sh: clang++ is needed" >&2; exit 2; }

cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DTEXTIO_FUZZ=ON -DTEXTIO_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]/%/_fuzz}"

status=0
for target in "${targets[@]}"; do
  corpus="$work/$target/corpus"
  findings="$work/$target/findings"
  mkdir -p "$corpus" "$findings"
  echo "== fuzzing $target for ${seconds}s"
  if ! "$build/fuzz/${target}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 \
      -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" "fuzz/corpus/$target" \
      </dev/null >"$work/$target/log" 2>&1; then
    status=1
    echo "!! $target: finding" >&2
    sed -n '/property broken/,/ERROR: libFuzzer/p' "$work/$target/log" | head -40 >&2
    grep -E 'ERROR|SUMMARY|Test unit written' "$work/$target/log" >&2 || tail -40 "$work/$target/log" >&2
    for finding in "$findings"/*; do
      [ -f "$finding" ] && { echo "-- $finding:" >&2; od -c "$finding" | head -20 >&2; }
    done
  else
    grep -E 'stat::number_of_executed_units|Done [0-9]+ runs' "$work/$target/log" | tail -2
  fi
done
exit $status
