#!/usr/bin/env bash
# Source-based coverage of the library under the fuzz corpora: builds the
# fuzz targets with clang's coverage instrumentation, replays every corpus
# (the checked-in seeds and, when given, a work folder of the long runs), and
# prints llvm-cov's line and branch figures for the reader, the formatter and
# the layout walker, then the lines and branches no input reaches.
#
#   scripts/fuzz-coverage.sh [WORK]   WORK: a fuzz work folder holding
#                                     <target>/corpus (default: seeds only)
#   COVERAGE_BUILD   build directory (default build-fuzzcov)
set -euo pipefail
cd "$(dirname "$0")/.."

work="${1:-}"
build="${COVERAGE_BUILD:-build-fuzzcov}"
targets=($(sed -n 's/^targets=(\(.*\))$/\1/p' scripts/fuzz.sh))
# The files the fuzz targets are there for.
files=(textio/inputlines.cpp textio/listread.cpp textio/numberscan.cpp textio/format.cpp)

command -v clang++ >/dev/null || { echo "fuzz-coverage.sh: clang++ is needed" >&2; exit 2; }
profdata="$(command -v llvm-profdata || command -v llvm-profdata-14)"
cov="$(command -v llvm-cov || command -v llvm-cov-14)"

cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DTEXTIO_FUZZ=ON -DTEXTIO_FUZZ_COVERAGE=ON \
  -DTEXTIO_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]/%/_fuzz}" >/dev/null

profiles="$build/profiles"
rm -rf "$profiles"
mkdir -p "$profiles"
objects=()
for target in "${targets[@]}"; do
  corpora=("fuzz/corpus/$target")
  [ -n "$work" ] && [ -d "$work/$target/corpus" ] && corpora+=("$work/$target/corpus")
  LLVM_PROFILE_FILE="$profiles/$target-%p.profraw" \
    "$build/fuzz/${target}_fuzz" -runs=0 "${corpora[@]}" </dev/null >"$profiles/$target.log" 2>&1
  objects+=(-object "$build/fuzz/${target}_fuzz")
done
"$profdata" merge -sparse "$profiles"/*.profraw -o "$profiles/merged.profdata"

sources=("${files[@]/#/$PWD/}")
echo "== coverage of ${files[*]} under the corpora of ${targets[*]}"
"$cov" report "${objects[@]:1}" -instr-profile="$profiles/merged.profdata" "${sources[@]}"
echo "== lines and branches not reached"
"$cov" show "${objects[@]:1}" -instr-profile="$profiles/merged.profdata" -show-branches=count \
  -show-line-counts-or-regions "${sources[@]}" |
  awk '
    /^\/.*:$/ { file = $0; next }
    # An unreached line: a count of 0 before the bar.
    /^ *[0-9]+\| *0\|/ { split($0, p, "|"); print file " " p[1] + 0 ": " p[3]; next }
    # A branch taken one way only.
    /Branch \(/ && /(True|False): 0/ { print file " " $0 }
  '
