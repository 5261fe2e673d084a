#!/usr/bin/env bash
# How fast mtforward reads filler before its first value: 50 MB of blank lines,
# and one 50 MB line of blanks, each followed by a one-layer model. Prints the
# throughput in MB/s and, where /usr/bin/time is installed, the peak memory.
#
#   bench/input_throughput.sh [path/to/mtforward]   (default build/mtforward/mtforward)
#   MEGABYTES   size of the filler (default 50); the rate should not change with it
set -euo pipefail
cd "$(dirname "$0")/.."

program="$(realpath "${1:-build/mtforward/mtforward}")"
[ -x "$program" ] || { echo "no program at $program (build first)" >&2; exit 2; }
megabytes="${MEGABYTES:-50}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

make_input() {  # fill byte, then the tail
  head -c $((megabytes * 1024 * 1024)) /dev/zero | tr '\0' "$1" >"$work/input"
  printf '%b' "$2" >>"$work/input"
}

measure() {  # label
  local start end seconds peak=""
  start=$(date +%s%N)
  (cd "$work" && "$program" report.txt <input >stdout 2>stderr)
  end=$(date +%s%N)
  grep -q 'Stop - Program terminated' "$work/stdout" || { echo "$1: the run did not end normally" >&2; exit 1; }
  seconds=$(awk -v ns=$((end - start)) 'BEGIN { printf "%.3f", ns / 1e9 }')
  if [ -x /usr/bin/time ]; then
    peak=$(cd "$work" && /usr/bin/time -f '%M' "$program" report.txt <input 2>&1 >/dev/null | tail -1)
    peak=", peak ${peak} kB"
  fi
  awk -v mb=$megabytes -v s="$seconds" -v label="$1" -v peak="$peak" \
    'BEGIN { printf "%-28s %6.1f MB/s (%d MB in %s s%s)\n", label, mb / s, mb, s, peak }'
}

make_input '\n' '1\n100\n\n'
measure "blank lines"
make_input ' ' '\n1\n100\n\n'
measure "one line of blanks"
