#!/bin/sh
# tests/tools/readme_test.sh — the README's first command builds and starts mtforward without GoogleTest; CI runs its test command as written.
# Usage: readme_test.sh SOURCE_DIR
set -u
source_dir=$1
failures=0

fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT

# The README's two commands: its first two indented lines.
sed -n 's/^    //p' "$source_dir/README.md" | head -n 2 >"$work/commands"
start=$(sed -n 1p "$work/commands")
test_command=$(sed -n 2p "$work/commands")
case $test_command in *ctest*) ;; *) fail "the README's second command runs no ctest: $test_command" ;; esac
grep -qxF "$test_command" "$source_dir/.ci/run" || fail ".ci/run does not run the README's test command as written"

# The first command, as written, in a copy of the source tree without its
# builds: it must build, start mtforward under the wrapper and show its
# prompts in UTF-8, and CMake must not have looked for GoogleTest.
mkdir "$work/tree"
(cd "$source_dir" && tar --exclude='./build*' --exclude='./.git' -cf - .) | (cd "$work/tree" && tar -xf -) ||
  fail "cannot copy the source tree"
cd "$work/tree" || exit 1
printf '2\n100 10\n1000\nout.txt\n' | sh -c "$start" >"$work/shown" 2>"$work/log"
status=$?
[ "$status" -eq 0 ] || fail "the first command: status $status: $(tail -5 "$work/log")"
grep -q 'tabaka sayısı' "$work/shown" || fail "the first command did not show the dialog in UTF-8"
[ -f out.txt ] && [ "$(wc -l <out.txt)" -eq 108 ] || fail "the first command's run wrote no whole report"
grep -qi 'gtest' build/CMakeCache.txt && fail "the first command's CMake looked for GoogleTest"

# The second command's configure step in the same build directory turns the tests on again.
configure=${test_command%% && cmake --build*}
sh -c "$configure" >"$work/log" 2>&1 || fail "the test command's configure step failed: $(tail -5 "$work/log")"
grep -qx 'TEXTIO_TESTS:BOOL=ON' build/CMakeCache.txt || fail "the test command leaves the tests off"

[ "$failures" -eq 0 ] || { echo "$failures failure(s)" >&2; exit 1; }
echo "README: all checks passed"
