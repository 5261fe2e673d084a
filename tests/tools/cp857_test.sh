#!/bin/sh
# tests/tools/cp857_test.sh — the cp857 wrapper shows a program's code page 857 in UTF-8 and changes nothing else.
# Usage: cp857_test.sh SOURCE_DIR MTFORWARD
set -u
source_dir=$1 mtforward=$2
tool="$source_dir/tools/cp857"
failures=0

fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

python=$(python3 -c "import sys; print(sys.executable)") ||
  { echo "FAIL: python3 is not installed" >&2; exit 1; }
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

# contains FILE TEXT...: FILE is strict UTF-8 and holds every TEXT (given in UTF-8).
contains() {
  "$python" - "$@" <<'PY' || fail "$1 lacks the expected text"
import sys
try:
    shown = open(sys.argv[1], "rb").read().decode("utf-8")
except UnicodeDecodeError as error:
    sys.exit(f"{sys.argv[1]}: not UTF-8: {error}")
missing = [text for text in sys.argv[2:] if text not in shown]
if missing:
    sys.exit(f"{sys.argv[1]}: missing {missing!r} in {shown!r}")
PY
}

# A whole run: the dialog in UTF-8, the report byte for byte as without the wrapper.
"$tool" "$mtforward" wrapped.txt <"$source_dir/examples/two-layer.txt" >shown.txt 2>&1
status=$?
[ "$status" -eq 0 ] || fail "wrapped run: status $status"
contains shown.txt "tabaka sayısı" "özdirençler" "tabaka kalınlıkları" \
  "***  çıkış dosyası adını giriniz*******" "Stop - Program terminated."
"$mtforward" direct.txt <"$source_dir/examples/two-layer.txt" >/dev/null 2>&1 ||
  fail "direct run failed"
cmp -s wrapped.txt direct.txt || fail "the report differs when the program runs under the wrapper"

# Exit statuses pass through: an impossible layer count, a zero resistivity.
printf '0\n' | "$tool" "$mtforward" x.txt >count.txt 2>&1
status=$?
[ "$status" -eq 1 ] || fail "layer count 0: status $status, expected 1"
contains count.txt "tabaka sayısı 1 ile 10 arasında olmalıdır"
printf '1\n0\n\n' | "$tool" "$mtforward" x.txt >zero.txt 2>&1
status=$?
[ "$status" -eq 131 ] || fail "zero resistivity: status $status, expected 131"
contains zero.txt "M6103" "divide by 0"

# Typing goes the other way: a name typed in UTF-8 reaches the program in code page 857.
printf '1\n100\n\n\303\247\304\261kt\304\261.txt\n' | "$tool" "$mtforward" >asked.txt 2>&1 ||
  fail "run with a typed file name failed"
[ -f "$(printf '\207\215kt\215.txt')" ] || fail "the typed name did not arrive as code page 857"
contains asked.txt "UNIT 2?"

"$tool" no-such-command-here >/dev/null 2>missing.txt
status=$?
[ "$status" -eq 127 ] || fail "unknown command: status $status, expected 127"
grep -q 'no-such-command-here' missing.txt || fail "unknown command: no message"

[ "$failures" -eq 0 ] || { echo "$failures failure(s)" >&2; exit 1; }
echo "cp857: all checks passed"
