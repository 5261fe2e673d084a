#!/bin/sh
# tests/tools/install_test.sh — an install puts the programs and their manual pages where man finds them.
# Usage: install_test.sh SOURCE_DIR CMAKE BINARY_DIR
set -u
source_dir=$1 cmake=$2 binary_dir=$3
failures=0

fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix with blank"

"$cmake" --install "$binary_dir" --prefix "$prefix" >"$work/log" 2>&1 ||
  { cat "$work/log" >&2; echo "FAIL: cmake --install failed" >&2; exit 1; }

for program in mtforward colecole; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program is not installed"
  cmp -s "$source_dir/man/$program.1" "$prefix/share/man/man1/$program.1" ||
    fail "share/man/man1/$program.1 is missing or differs from man/$program.1"
done
# man finds the pages through the prefix, where a man command is at hand.
if command -v man >/dev/null 2>&1; then
  for program in mtforward colecole; do
    found=$(MANPATH="$prefix/share/man" man -w "$program" 2>/dev/null)
    [ "$found" = "$prefix/share/man/man1/$program.1" ] ||
      fail "man -w $program gives '$found'"
  done
fi

[ "$failures" -eq 0 ] || { echo "$failures failure(s)" >&2; exit 1; }
echo "install: all checks passed"
