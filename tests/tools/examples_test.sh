#!/bin/sh
# tests/tools/examples_test.sh — every model of examples/README.md runs, matches an independent calculation, and plots.
# Usage: examples_test.sh SOURCE_DIR MTFORWARD COLECOLE
set -u
source_dir=$1 mtforward=$2 colecole=$3
examples="$source_dir/examples"
failures=0

fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

command -v gnuplot >/dev/null 2>&1 ||
  { echo "FAIL: gnuplot is not installed (apt-get install gnuplot-nox)" >&2; exit 1; }
python=$(python3 -c "import sys; print(sys.executable)") ||
  { echo "FAIL: python3 is not installed" >&2; exit 1; }
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT

# The table rows: | `file.txt` | `program` | model | curve |
# shellcheck disable=SC2016 # the backquotes are the README's own
sed -nE 's/^\| `([A-Za-z0-9._-]+\.txt)` \| `(mtforward|colecole)` \|.*/\1 \2/p' \
  "$examples/README.md" >"$work/table"
[ "$(wc -l <"$work/table")" -ge 8 ] || fail "examples/README.md lists fewer than 8 models"
for file in "$examples"/*.txt; do
  grep -q "^$(basename "$file") " "$work/table" || fail "$(basename "$file") is not in the README table"
done

while read -r file program; do
  answers="$examples/$file"
  report="$work/${file%.txt}.report"
  [ -f "$answers" ] || { fail "$file is in the README table but missing"; continue; }
  case $program in
    mtforward) binary=$mtforward lines_min=108 lines_max=110 ;;
    *) binary=$colecole lines_min=42 lines_max=42 ;;
  esac
  "$binary" "$report" <"$answers" >/dev/null 2>"$work/stderr"
  status=$?
  [ "$status" -eq 0 ] || { fail "$file: $program status $status: $(cat "$work/stderr")"; continue; }
  lines=$(wc -l <"$report")
  if [ "$lines" -lt "$lines_min" ] || [ "$lines" -gt "$lines_max" ]; then
    fail "$file: report of $lines lines"
  fi
  "$python" "$source_dir/tests/tools/reference.py" "$program" "$answers" "$report" ||
    fail "$file: the report does not match the independent calculation"
  "$source_dir/tools/plot-report" "$report" "$work/plot.png" || fail "$file: plot-report failed"
  "$python" "$source_dir/tests/tools/pngcheck.py" "$work/plot.png" 800x800 0060ad:both ||
    fail "$file: bad plot"
done <"$work/table"

# The models of each program in one figure: one colour per model, in both
# panels, a legend line each. uniform.txt is left out: its curves are the
# half-space's, exactly, and would hide them.
for program in mtforward colecole; do
  set --
  while read -r file model_program; do
    [ "$model_program" = "$program" ] && [ "$file" != uniform.txt ] && set -- "$@" "$work/${file%.txt}.report"
  done <"$work/table"
  colours=$(printf '%s\n' 0060ad dd181f 00a000 9400d3 e69f00 8c564b | head -n $# | sed 's/$/:both/')
  "$source_dir/tools/plot-report" -o "$work/$program.png" "$@" || fail "$program: the overlay failed"
  # shellcheck disable=SC2086 # the colour list is split on purpose
  "$python" "$source_dir/tests/tools/pngcheck.py" "$work/$program.png" "800x$((800 + 22 * ($# - 1)))" $colours ||
    fail "$program: bad overlay"
done

[ "$failures" -eq 0 ] || { echo "$failures failure(s)" >&2; exit 1; }
echo "examples: all checks passed"
