#!/bin/sh
# tests/tools/plot_report_test.sh — plot-report on hand-made reports, hostile names and bad input.
# Usage: plot_report_test.sh SOURCE_DIR
set -u
source_dir=$1
tool="$source_dir/tools/plot-report"
golden="$source_dir/tests/tools/golden"
check="$source_dir/tests/tools/pngcheck.py"
size=800x800
curves="0060ad:top dd181f:bottom"   # the upper and lower panels' curve colours
failures=0

fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

command -v gnuplot >/dev/null 2>&1 ||
  { echo "FAIL: gnuplot is not installed (apt-get install gnuplot-nox)" >&2; exit 1; }
python=$(python3 -c "import sys; print(sys.executable)") ||
  { echo "FAIL: python3 is not installed" >&2; exit 1; }

work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1   # where a name run as a command would leave its traces

# plot REPORT [OUT]: a good report gives status 0, nothing on stderr and an image.
plot_ok() {
  out=${2:-$1.png}
  "$tool" "$@" 2>"$work/stderr"
  status=$?
  [ "$status" -eq 0 ] || fail "plot-report $*: status $status: $(cat "$work/stderr")"
  [ -s "$work/stderr" ] && fail "plot-report $*: stderr not empty: $(cat "$work/stderr")"
  [ -f "$out" ] || { fail "plot-report $*: no image $out"; return; }
  # shellcheck disable=SC2086 # the curve list is split on purpose
  "$python" "$check" "$out" "$size" $curves || fail "plot-report $*: bad image"
}

# plot_bad LABEL EXPECTED_STATUS ARG...: refused with a message and no image.
plot_bad() {
  label=$1 expected=$2
  shift 2
  rm -f "$work/out.png"
  "$tool" "$@" >/dev/null 2>"$work/stderr"
  status=$?
  [ "$status" -eq "$expected" ] || fail "$label: status $status, expected $expected"
  grep -q 'plot-report' "$work/stderr" || fail "$label: no message on stderr"
  [ -e "$work/out.png" ] && fail "$label: an image was written"
}

# The checker itself must see through a blank, a truncated and a wrongly sized image.
"$python" - "$work/blank.png" <<'EOF'
import struct, sys, zlib
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
raw = b"".join(b"\0" + b"\xff" * 3 * 800 for _ in range(800))
png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 800, 800, 8, 2, 0, 0, 0))
       + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))
open(sys.argv[1], "wb").write(png)
EOF
"$python" "$check" "$work/blank.png" "$size" 2>/dev/null && fail "pngcheck accepts a blank image"

# Golden reports: a whole sounding report, a few sounding rows, a few spectrum rows.
for report in sounding-uniform sounding-two-layer-rows spectrum-worked-rows; do
  cp "$golden/$report.txt" "$work/$report.txt"
  plot_ok "$work/$report.txt" "$work/$report-given.png"
done
head -c 20000 "$work/sounding-uniform-given.png" >"$work/truncated.png"
"$python" "$check" "$work/truncated.png" "$size" 2>/dev/null && fail "pngcheck accepts a truncated image"
"$python" "$check" "$work/sounding-uniform-given.png" 640x480 2>/dev/null &&
  fail "pngcheck accepts a wrong size"
# shellcheck disable=SC2086
"$python" "$check" "$work/sounding-uniform-given.png" "$size" dd181f:top 2>/dev/null &&
  fail "pngcheck accepts a curve in the wrong panel"

# Without OUT the image is REPORT.png.
plot_ok "$work/sounding-two-layer-rows.txt"

# Names that a shell or gnuplot would interpret are used as they are.
odd="$work/it's \"odd\" \$(touch pwned) \`touch pwned2\`; a\\b 'x'.txt"
cp "$golden/spectrum-worked-rows.txt" "$odd"
plot_ok "$odd"
plot_ok "$odd" "$work/out 'q' \"x\" \$HOME;.png"
[ -e "$work/pwned" ] || [ -e "$work/pwned2" ] && fail "a file name was run as a command"

# LF line ends and an overflowed field (asterisks) still plot.
tr -d '\r' <"$golden/sounding-uniform.txt" >"$work/lf.txt"
plot_ok "$work/lf.txt"
sed 's/^\( *\.00020\)     100\.000/\1  **********/' "$golden/sounding-uniform.txt" >"$work/stars.txt"
grep -q '\*\*\*\*\*\*\*\*\*\*' "$work/stars.txt" || fail "could not make the overflow case"
plot_ok "$work/stars.txt"

# Bad input: a message, status 1 (2 for a wrong command line), no image.
: >"$work/empty.txt"
printf '\r\n   \r\n' >"$work/blank.txt"
head -n 6 "$golden/sounding-uniform.txt" >"$work/norows.txt"
{ head -n 8 "$golden/sounding-uniform.txt"; printf 'Stop - Program terminated.\r\n'; } >"$work/garbage.txt"
mkdir "$work/directory"
plot_bad "missing file" 1 "$work/missing.txt" "$work/out.png"
plot_bad "empty file" 1 "$work/empty.txt" "$work/out.png"
plot_bad "blank file" 1 "$work/blank.txt" "$work/out.png"
plot_bad "dialog answers, not a report" 1 "$source_dir/examples/two-layer.txt" "$work/out.png"
plot_bad "image, not a report" 1 "$work/sounding-uniform-given.png" "$work/out.png"
plot_bad "headings without rows" 1 "$work/norows.txt" "$work/out.png"
plot_bad "a line that is not a row" 1 "$work/garbage.txt" "$work/out.png"
plot_bad "a directory" 1 "$work/directory" "$work/out.png"
plot_bad "unwritable output" 1 "$golden/sounding-uniform.txt" "$work/no/such/dir/out.png"
plot_bad "no arguments" 2
plot_bad "too many arguments" 2 "$golden/sounding-uniform.txt" "$work/out.png" extra

# Without gnuplot: a clear message naming it, not a traceback.
PATH=/nonexistent "$python" "$tool" "$golden/sounding-uniform.txt" "$work/out.png" 2>"$work/stderr"
status=$?
[ "$status" -eq 1 ] || fail "without gnuplot: status $status"
grep -q 'gnuplot' "$work/stderr" || fail "without gnuplot: message does not name it"
grep -q 'Traceback' "$work/stderr" && fail "without gnuplot: a traceback"

[ "$failures" -eq 0 ] || { echo "$failures failure(s)" >&2; exit 1; }
echo "plot-report: all checks passed"
