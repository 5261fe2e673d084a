#!/bin/sh
# tests/tools/install_test.sh — an install holds the programs, the tools, their manual pages and the examples, and they work from there alone.
# Usage: install_test.sh SOURCE_DIR CMAKE BINARY_DIR
set -u
source_dir=$1 cmake=$2 binary_dir=$3
failures=0

fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix with blank"
docs="$prefix/share/doc/geocalc/examples"
commands="mtforward colecole geocalc-plot-report geocalc-cp857"

"$cmake" --install "$binary_dir" --prefix "$prefix" >"$work/log" 2>&1 ||
  { cat "$work/log" >&2; echo "FAIL: cmake --install failed" >&2; exit 1; }

for command in $commands; do
  [ -x "$prefix/bin/$command" ] || fail "bin/$command is not installed"
  cmp -s "$source_dir/man/$command.1" "$prefix/share/man/man1/$command.1" ||
    fail "share/man/man1/$command.1 is missing or differs from man/$command.1"
done
# man finds the pages through the prefix, where a man command is at hand.
if command -v man >/dev/null 2>&1; then
  for command in $commands; do
    found=$(MANPATH="$prefix/share/man" man -w "$command" 2>/dev/null)
    [ "$found" = "$prefix/share/man/man1/$command.1" ] ||
      fail "man -w $command gives '$found'"
  done
fi
for example in "$source_dir"/examples/*.txt "$source_dir/examples/README.md"; do
  cmp -s "$example" "$docs/$(basename "$example")" ||
    fail "share/doc/geocalc/examples/$(basename "$example") is missing or differs"
done
[ "$(ls "$docs" | wc -l)" -eq "$(ls "$source_dir"/examples | wc -l)" ] ||
  fail "share/doc/geocalc/examples holds other files than examples/: $(ls "$docs" | tr '\n' ' ')"

# Nothing installed refers back to the source or the build tree (the
# programs' debugging information aside, which is not read at run time).
for file in "$prefix/bin/geocalc-plot-report" "$prefix/bin/geocalc-cp857" "$prefix"/share/man/man1/* "$docs"/*; do
  for tree in "$source_dir" "$binary_dir" "$(cd "$source_dir" && pwd -P)"; do
    grep -qF "$tree" "$file" && fail "$file names $tree"
  done
done

# The installed commands at work, found on PATH, in a directory of their own.
mkdir "$work/run" && cd "$work/run" || exit 1
PATH="$prefix/bin:$PATH"
export PATH
[ "$(command -v geocalc-plot-report)" = "$prefix/bin/geocalc-plot-report" ] || fail "PATH does not find the install"

version=$(mtforward --version) || fail "mtforward --version failed"
expr "$version" : 'mtforward [0-9][0-9]*\.[0-9][0-9]*\.[0-9][0-9]*$' >/dev/null ||
  fail "mtforward --version says '$version'"
colecole --help | grep -q '^Usage: colecole' || fail "colecole --help"

mtforward two.rep <"$docs/two-layer.txt" >/dev/null 2>"$work/stderr" || fail "mtforward: $(cat "$work/stderr")"
mtforward three.rep <"$docs/three-layer.txt" >/dev/null 2>&1 || fail "mtforward three-layer failed"
colecole spectrum.rep <"$docs/colecole-worked.txt" >/dev/null 2>&1 || fail "colecole failed"
[ "$(wc -l <two.rep)" -eq 108 ] || fail "two.rep: $(wc -l <two.rep) lines"

geocalc-cp857 mtforward wrapped.rep <"$docs/two-layer.txt" >shown.txt 2>&1 || fail "geocalc-cp857 failed"
cmp -s two.rep wrapped.rep || fail "the report differs under geocalc-cp857"
grep -q 'tabaka sayısı' shown.txt || fail "geocalc-cp857 did not show the prompt in UTF-8: $(head -c 200 shown.txt)"

geocalc-plot-report -o models.png two.rep three.rep 2>"$work/stderr" || fail "geocalc-plot-report: $(cat "$work/stderr")"
[ -s "$work/stderr" ] && fail "geocalc-plot-report wrote: $(cat "$work/stderr")"
python3 "$source_dir/tests/tools/pngcheck.py" models.png 800x822 0060ad:both dd181f:both ||
  fail "geocalc-plot-report drew a bad picture"
geocalc-plot-report --csv spectrum.rep >spectrum.csv || fail "geocalc-plot-report --csv failed"
[ "$(sed -n 2p spectrum.csv)" = "spectrum.rep,0.0001,99.118,-8.63" ] && [ "$(wc -l <spectrum.csv)" -eq 39 ] ||
  fail "geocalc-plot-report --csv wrote: $(head -3 spectrum.csv)"
geocalc-plot-report --help | grep -q '^Usage: geocalc-plot-report' || fail "geocalc-plot-report --help"

[ "$failures" -eq 0 ] || { echo "$failures failure(s)" >&2; exit 1; }
echo "install: all checks passed"
