#!/usr/bin/env bash
# The decimal form of formatFixed (to_chars) against the printf-based one it
# replaced, for all 2^32 bit patterns of a single: digits, exponent and sign
# of every finite value, and the field of every fixed-point item of the two
# programs' layouts for every pattern (not-finite ones give asterisks in
# both). Run by hand when the rendering changes, not in CI: it takes about
# two and a half hours of processor time (some 14 minutes on 15 cores).
#
#   scripts/check-decimal-form.sh
#   DECIMAL_BUILD  build directory (default build-decimal)
#   DECIMAL_JOBS   workers at once (default: the number of cores)
set -euo pipefail
cd "$(dirname "$0")/.."

build="${DECIMAL_BUILD:-build-decimal}"
jobs="${DECIMAL_JOBS:-$(nproc)}"
parts=4096

cmake -S . -B "$build" -DTEXTIO_TESTS=OFF >/dev/null
cmake --build "$build" -j"$jobs" --target textio_core textio_platform
# The library as the programs link it; only the check itself is built here.
"${CXX:-g++}" -std=c++20 -O2 -Wall -Wextra -I. scripts/check_decimal_form.cpp \
  "$build/textio/libtextio_core.a" "$build/textio/libtextio_platform.a" -o "$build/check_decimal_form"

start=$(date +%s)
results="$build/check_decimal_form.out"
set +e
seq 0 $((parts - 1)) | xargs -P "$jobs" -n 1 "$build/check_decimal_form" "$parts" >"$results"
workers=$?
set -e
seconds=$(($(date +%s) - start))

awk -v parts="$parts" -v seconds="$seconds" -v jobs="$jobs" '
  { patterns += $2; finite += $4; notfinite += $6; differences += $8; lines++ }
  END {
    printf "%d of %d parts, %.0f patterns: %.0f finite compared, %.0f not finite, %.0f differences (%d s on %d workers)\n",
      lines, parts, patterns, finite, notfinite, differences, seconds, jobs
    exit (lines == parts && patterns == 4294967296 && differences == 0) ? 0 : 1
  }' "$results" && [ "$workers" -eq 0 ]
