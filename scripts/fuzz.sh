#!/usr/bin/env bash
# Builds the libFuzzer targets with clang++ and runs each for a bounded time
# on its checked-in seed corpus. Fails on any finding (crash, broken property,
# leak, timeout or memory blow-up); the input that caused it is kept in the
# work directory and printed.
#
#   scripts/fuzz.sh            each target in turn for FUZZ_SECONDS
#   scripts/fuzz.sh --long [SECONDS]
#                              every target at once for SECONDS (default 3600),
#                              then the inputs that reach something new merged
#                              (-merge=1) into the checked-in corpus, and the
#                              coverage under it (scripts/fuzz-coverage.sh)
#   FUZZ_SECONDS   seconds per target (default 40)
#   FUZZ_TARGETS   the targets to run, by name (default all)
#   FUZZ_BUILD     build directory (default build-fuzz)
#   FUZZ_WORK      where new corpus entries and findings go (default $FUZZ_BUILD/fuzz-work)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${FUZZ_SECONDS:-40}"
long=0
if [ "${1:-}" = --long ]; then
  long=1
  seconds="${2:-3600}"
fi
build="${FUZZ_BUILD:-build-fuzz}"
work="${FUZZ_WORK:-$build/fuzz-work}"
targets=(listread readlines formatfixed formattedwrite)
# FUZZ_TARGETS names a subset, for a long run of some targets only.
[ -n "${FUZZ_TARGETS:-}" ] && read -r -a targets <<<"$FUZZ_TARGETS"

scripts/install-deps.sh fuzz

cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DTEXTIO_FUZZ=ON -DTEXTIO_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]/%/_fuzz}"

fuzz_one() {  # target: runs it, then says how it went; status 1 on a finding
  local target="$1" corpus="$work/$1/corpus" findings="$work/$1/findings"
  mkdir -p "$corpus" "$findings"
  if ! "$build/fuzz/${target}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 \
      -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" "fuzz/corpus/$target" \
      </dev/null >"$work/$target/log" 2>&1; then
    echo "!! $target: finding" >&2
    sed -n '/property broken/,/ERROR: libFuzzer/p' "$work/$target/log" | head -40 >&2
    grep -E 'ERROR|SUMMARY|Test unit written' "$work/$target/log" >&2 || tail -40 "$work/$target/log" >&2
    for finding in "$findings"/*; do
      [ -f "$finding" ] && { echo "-- $finding:" >&2; od -c "$finding" | head -20 >&2; }
    done
    return 1
  fi
  echo "== $target: $(grep -E 'Done [0-9]+ runs' "$work/$target/log" | tail -1)"
}

status=0
if [ "$long" = 0 ]; then
  for target in "${targets[@]}"; do
    echo "== fuzzing $target for ${seconds}s"
    fuzz_one "$target" || status=1
  done
  exit $status
fi

echo "== fuzzing ${targets[*]} at once for ${seconds}s each"
pids=()
for target in "${targets[@]}"; do
  fuzz_one "$target" &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
# The checked-in corpus stays small: the hand-made seeds (named for what they
# are) and a minimal set of inputs (-merge=1) that reaches everything the seeds
# and the long run reached (edges, not hit counts), under libFuzzer's names
# for them.
for target in "${targets[@]}"; do
  seeds="fuzz/corpus/$target" minimal="$work/$target/minimal"
  before=$(ls "$seeds" | wc -l)
  rm -rf "$minimal"
  mkdir -p "$minimal"
  "$build/fuzz/${target}_fuzz" -merge=1 -use_counters=0 "$minimal" "$seeds" "$work/$target/corpus" </dev/null \
    >"$work/$target/merge.log" 2>&1 || status=1
  find "$seeds" -type f -regextype posix-extended -regex '.*/[0-9a-f]{40}' -delete
  for input in "$minimal"/*; do
    [ -f "$input" ] || continue
    known=0
    for seed in "$seeds"/*; do cmp -s "$input" "$seed" && { known=1; break; }; done
    [ "$known" = 1 ] || cp "$input" "$seeds/"
  done
  echo "== $target: corpus $before -> $(ls "$seeds" | wc -l) inputs"
done
scripts/fuzz-coverage.sh "$work"
exit $status
