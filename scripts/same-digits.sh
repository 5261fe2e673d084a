#!/usr/bin/env bash
# The same digits from every build: builds the programs with clang++ (-O2) and
# with g++ at -O0 and at -O2, runs the test suite in the clang++ build, then
# runs the example models and a few hundred generated ones (fixed seed)
# through each build and requires reports, console output, error output and
# exit status to be byte-identical between g++ and clang++ and between the
# unoptimised and the optimised build.
#
#   DIGITS_WORK    directory for the builds, inputs and outputs (default build-digits)
#   DIGITS_MODELS  generated models per program (default 300)
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
work="${DIGITS_WORK:-build-digits}"
models="${DIGITS_MODELS:-300}"
jobs="$(nproc)"
mkdir -p "$work"
work="$(realpath "$work")"

scripts/install-deps.sh tests clang

configure_and_build() {  # name, compiler, optimisation, tests ON/OFF
  local dir="$work/$1"
  echo "== build $1: $2 $3"
  cmake -S "$root" -B "$dir" -DCMAKE_CXX_COMPILER="$2" -DCMAKE_BUILD_TYPE=None \
    -DCMAKE_CXX_FLAGS="$3" -DTEXTIO_TESTS="$4" -DTEXTIO_WERROR=ON >/dev/null
  if [ "$4" = ON ]; then
    cmake --build "$dir" -j"$jobs"
  else
    cmake --build "$dir" -j"$jobs" --target mtforward colecole
  fi
}

configure_and_build clang clang++ -O2 ON
configure_and_build gcc-O0 g++ -O0 OFF
configure_and_build gcc-O2 g++ -O2 OFF

echo "== test suite in the clang++ build"
ctest --test-dir "$work/clang" --output-on-failure -j"$jobs" --timeout 900 </dev/null

# Inputs: the example models, and generated layered models and Cole-Cole
# parameter sets spread over the ranges the programs are used for, with some
# beyond them (chargeability above 1, exponents near 0) that end in a fault.
inputs="$work/inputs"
rm -rf "$inputs"
mkdir -p "$inputs"
# An example whose first line is one number is a layered model (its layer
# count); the Cole-Cole parameters come four to a line.
for example in examples/*.txt; do
  name="$(basename "$example" .txt)"
  if [ "$(head -1 "$example" | wc -w)" -eq 1 ]; then
    cp "$example" "$inputs/mt-example-$name"
  else
    cp "$example" "$inputs/cc-example-$name"
  fi
done
awk -v count="$models" -v dir="$inputs" 'BEGIN {
  srand(19870501)
  for (i = 0; i < count; i++) {
    file = sprintf("%s/mt-%03d", dir, i)
    n = 1 + int(rand() * 10)
    printf "%d\n", n > file
    for (k = 1; k <= n; k++) printf "%.*g%s", 1 + int(rand() * 7), 10 ^ (rand() * 6 - 1.5), (k < n ? " " : "\n") > file
    for (k = 1; k < n; k++) printf "%.*g%s", 1 + int(rand() * 7), 10 ^ (rand() * 5 - 0.5), (k < n - 1 ? " " : "\n") > file
    if (n == 1) printf "\n" > file
    close(file)
    file = sprintf("%s/cc-%03d", dir, i)
    m = (rand() < 0.9) ? rand() : 1 + rand()
    c = (rand() < 0.9) ? 0.05 + rand() * 0.95 : rand() * 0.05
    printf "%.*g %.4g %.4g %.*g\n", 1 + int(rand() * 6), 10 ^ (rand() * 5), m, c, 1 + int(rand() * 6), 10 ^ (rand() * 9 - 5) > file
    close(file)
  }
}'

run_all() {  # build name
  local out="$work/out/$1" scratch="$work/scratch-$1"
  rm -rf "$out" "$scratch"
  mkdir -p "$out" "$scratch"
  for input in "$inputs"/*; do
    local name program status
    name="$(basename "$input")"
    case "$name" in
      cc-*) program="$work/$1/colecole/colecole" ;;
      *) program="$work/$1/mtforward/mtforward" ;;
    esac
    rm -f "$scratch/report.txt"
    status=0
    (cd "$scratch" && timeout 60 "$program" report.txt <"$input" >"$out/$name.out" 2>"$out/$name.err") || status=$?
    echo "$status" >"$out/$name.status"
    if [ -f "$scratch/report.txt" ]; then mv "$scratch/report.txt" "$out/$name.report"; fi
  done
  rm -rf "$scratch"
}

for build in clang gcc-O0 gcc-O2; do
  echo "== runs in $build"
  run_all "$build"
done

status=0
total=$(ls "$inputs" | wc -l)
normal=$(grep -lx 0 "$work/out/gcc-O2"/*.status | wc -l)
echo "== $total runs per build, $normal of them ended normally"
for status_file in "$work/out/gcc-O2"/*-example-*.status; do
  if ! grep -qx 0 "$status_file"; then
    echo "!! the example $(basename "$status_file" .status) did not run to a normal end" >&2
    status=1
  fi
done
if [ "$normal" -lt $((total / 2)) ]; then
  echo "!! fewer than half of the models ran to a normal end: the comparison would say little" >&2
  status=1
fi
for pair in "gcc-O2 clang" "gcc-O2 gcc-O0"; do
  set -- $pair
  if diff -r -q "$work/out/$1" "$work/out/$2" >"$work/diff-$1-$2.txt"; then
    echo "== $1 and $2: identical"
  else
    status=1
    echo "!! $1 and $2 differ:" >&2
    head -20 "$work/diff-$1-$2.txt" >&2
    first="$(head -1 "$work/diff-$1-$2.txt" | awk '{ print $2, $4 }')"
    [ -n "$first" ] && diff $first | head -20 >&2 || true
  fi
done
exit $status
