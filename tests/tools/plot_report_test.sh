#!/bin/sh
# tests/tools/plot_report_test.sh — plot-report on hand-made reports: pictures, overlays, periods, CSV, hostile names and bad input.
# Usage: plot_report_test.sh SOURCE_DIR
set -u
source_dir=$1
tool="$source_dir/tools/plot-report"
golden="$source_dir/tests/tools/golden"
check="$source_dir/tests/tools/pngcheck.py"
svgcheck="$source_dir/tests/tools/svgcheck.py"
size=800x800
curves="0060ad:both"   # one report: its colour in the upper and in the lower panel
failures=0

fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

command -v gnuplot >/dev/null 2>&1 ||
  { echo "FAIL: gnuplot is not installed (apt-get install gnuplot-nox)" >&2; exit 1; }
python=$(python3 -c "import sys; print(sys.executable)") ||
  { echo "FAIL: python3 is not installed" >&2; exit 1; }

work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1   # where a name run as a command would leave its traces
umask 022

# What a good call must write on standard error: nothing, unless a test sets
# `expected` to a file of warnings.
: >"$work/nothing"
expected="$work/nothing"
stderr_ok() {
  cmp -s "$work/stderr" "$expected" ||
    fail "plot-report $*: stderr is: $(cat "$work/stderr")
  expected: $(cat "$expected")"
}

# plot_ok REPORT [OUT]: the old form gives status 0, the expected stderr and a PNG.
plot_ok() {
  out=${2:-$1.png}
  "$tool" "$@" 2>"$work/stderr"
  status=$?
  [ "$status" -eq 0 ] || fail "plot-report $*: status $status: $(cat "$work/stderr")"
  stderr_ok "$@"
  [ -f "$out" ] || { fail "plot-report $*: no image $out"; return; }
  # shellcheck disable=SC2086 # the curve list is split on purpose
  "$python" "$check" "$out" "$size" $curves || fail "plot-report $*: bad image"
}

# figure_ok OUT SIZE 'CHECK|...' ARG...: a good call that makes OUT, a PNG or
# an SVG of SIZE that passes the CHECKs (apart at "|") of its checker.
figure_ok() {
  out=$1 figure_size=$2 checks=$3
  shift 3
  rm -f "$out"
  "$tool" "$@" 2>"$work/stderr"
  status=$?
  [ "$status" -eq 0 ] || fail "plot-report $*: status $status: $(cat "$work/stderr")"
  stderr_ok "$@"
  [ -f "$out" ] || { fail "plot-report $*: no image $out"; return; }
  case $out in
    *.svg | *.SVG) checker=$svgcheck ;;
    *) checker=$check ;;
  esac
  saved_ifs=$IFS
  IFS='|'
  # shellcheck disable=SC2086 # the check list is split on purpose
  "$python" "$checker" "$out" "$figure_size" $checks
  status=$?
  IFS=$saved_ifs
  [ "$status" -eq 0 ] || fail "plot-report $*: bad image"
}

# plot_bad LABEL EXPECTED_STATUS ARG...: refused with one message, no image
# under any of the names the call could have used, nothing on stdout.
plot_bad() {
  label=$1 expected_status=$2
  shift 2
  rm -f "$work/out.png" "$work/out.svg" "$work/out.pdf" "$work/out" "$work"/*.txt.png
  "$tool" "$@" >"$work/stdout" 2>"$work/stderr"
  status=$?
  [ "$status" -eq "$expected_status" ] || fail "$label: status $status, expected $expected_status"
  grep -q 'plot-report' "$work/stderr" || fail "$label: no message on stderr"
  grep -q 'warning' "$work/stderr" && fail "$label: a warning besides the error: $(cat "$work/stderr")"
  [ "$expected_status" -eq 1 ] && [ "$(grep -c 'plot-report' "$work/stderr")" -ne 1 ] &&
    fail "$label: not one message: $(cat "$work/stderr")"
  for image in "$work/out.png" "$work/out.svg" "$work/out.pdf" "$work/out" "$work"/*.txt.png; do
    [ -e "$image" ] && fail "$label: an image was written: $image"
  done
  [ -s "$work/stdout" ] && fail "$label: wrote to standard output"
}

# The checkers themselves must see through a blank, a truncated and a wrongly sized image.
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
done

# The two short reports are drawn, each with a warning naming its missing rows
# (the runs counted by hand against the manual pages' frequency tables).
two_layer_missing=".00013 to .00800 Hz (23 rows), .01250 to .80000 Hz (23 rows), 1.25000 to 2.50000 Hz (5 rows), \
4.00000 to 8.00000 Hz (5 rows), 12.50000 to 30.00000 Hz (5 rows), 50.00000 to 80.00000 Hz (4 rows), \
125.00000 to 700.00000 Hz (9 rows), 1250.00000 to 80000.00000 Hz (19 rows)"
spectrum_missing=".00050 to .70000 Hz (14 rows), 3.00000 to 70000.00000 Hz (20 rows)"
# short_warning FILE REPORT: the warning for REPORT (a golden short report's copy) goes into FILE.
short_warning() {
  case $2 in
    *two-layer*) printf 'plot-report: warning: %s: 9 of the 102 rows mtforward writes; missing the rows at %s\n' \
      "$2" "$two_layer_missing" ;;
    *) printf 'plot-report: warning: %s: 4 of the 38 rows colecole writes; missing the rows at %s\n' \
      "$2" "$spectrum_missing" ;;
  esac >>"$1"
}

for report in sounding-uniform sounding-two-layer-rows spectrum-worked-rows; do
  : >"$work/warnings"
  [ "$report" = sounding-uniform ] || short_warning "$work/warnings" "$work/$report.txt"
  expected="$work/warnings"
  plot_ok "$work/$report.txt" "$work/$report-given.png"
done
expected="$work/nothing"
head -c 20000 "$work/sounding-uniform-given.png" >"$work/truncated.png"
"$python" "$check" "$work/truncated.png" "$size" 2>/dev/null && fail "pngcheck accepts a truncated image"
"$python" "$check" "$work/sounding-uniform-given.png" 640x480 2>/dev/null &&
  fail "pngcheck accepts a wrong size"
"$python" "$check" "$work/sounding-uniform-given.png" "$size" 0060ad:top 2>/dev/null &&
  fail "pngcheck accepts a curve in both panels as one in the top panel"
"$python" "$check" "$work/sounding-uniform-given.png" "$size" dd181f:both 2>/dev/null &&
  fail "pngcheck accepts a colour that is not drawn"
"$python" "$svgcheck" "$work/sounding-uniform-given.png" "$size" 2>/dev/null &&
  fail "svgcheck accepts a PNG"

# Without OUT the image is REPORT.png; a new picture has the usual permissions.
: >"$work/warnings"
short_warning "$work/warnings" "$work/sounding-two-layer-rows.txt"
expected="$work/warnings"
plot_ok "$work/sounding-two-layer-rows.txt"
[ "$(stat -c %a "$work/sounding-two-layer-rows.txt.png")" = 644 ] ||
  fail "the picture's mode is $(stat -c %a "$work/sounding-two-layer-rows.txt.png") under umask 022"

# Names that a shell or gnuplot would interpret are used as they are.
odd="$work/it's \"odd\" \$(touch pwned) \`touch pwned2\`; a\\b 'x'.txt"
cp "$golden/spectrum-worked-rows.txt" "$odd"
: >"$work/warnings"
short_warning "$work/warnings" "$odd"
plot_ok "$odd"
plot_ok "$odd" "$work/out 'q' \"x\" \$HOME;.png"
[ -e "$work/pwned" ] || [ -e "$work/pwned2" ] && fail "a file name was run as a command"
expected="$work/nothing"

# SVG: a well-formed SVG document with one point per row in each panel, the
# legend made of the report's own model lines, the rows drawn left to right.
uniform_legend="legend=3-layer earth: rho = 100, 100, 100 ohm m; h = 50, 2500 m"
two_layer_legend="legend=2-layer earth: rho = 100, 10 ohm m; h = 1000 m"
figure_ok "$work/uniform.svg" 800x800 "0060ad:102:102|0060ad:rising|text=Frequency (Hz)|$uniform_legend" \
  -o "$work/uniform.svg" "$work/sounding-uniform.txt"
: >"$work/warnings"
short_warning "$work/warnings" "$work/spectrum-worked-rows.txt"
expected="$work/warnings"
figure_ok "$work/spectrum.SVG" 800x800 "0060ad:4:4|legend=R0 = 100, m = 0.5, c = 0.5, tau = 1 s" \
  -o "$work/spectrum.SVG" "$work/spectrum-worked-rows.txt"
# The old form takes an SVG name too.
figure_ok "$work/old.svg" 800x800 "0060ad:4:4" "$work/spectrum-worked-rows.txt" "$work/old.svg"

# Several reports of one kind: one curve each, in its own colour in both
# panels, each legend from its own report; the figure grows by a legend line.
: >"$work/warnings"
short_warning "$work/warnings" "$work/sounding-two-layer-rows.txt"
figure_ok "$work/both.png" 800x822 "0060ad:both|dd181f:both" \
  -o "$work/both.png" "$work/sounding-uniform.txt" "$work/sounding-two-layer-rows.txt"
figure_ok "$work/both.svg" 800x822 "0060ad:102:102|dd181f:9:9|$uniform_legend|$two_layer_legend" \
  "$work/sounding-uniform.txt" -o"$work/both.svg" "$work/sounding-two-layer-rows.txt"
cp "$golden/sounding-uniform.txt" "$work/third.txt"
figure_ok "$work/three.svg" 800x844 "0060ad:102:102|dd181f:9:9|00a000:102:102" \
  -o "$work/three.svg" "$work/sounding-uniform.txt" "$work/sounding-two-layer-rows.txt" "$work/third.txt"

# Periods: T = 1/f increases to the right, so the rows (ascending frequency)
# are drawn from right to left.
figure_ok "$work/period.svg" 800x822 "0060ad:falling|dd181f:falling|dd181f:9:9|text=Period (s)" \
  --period -o "$work/period.svg" "$work/sounding-uniform.txt" "$work/sounding-two-layer-rows.txt"
figure_ok "$work/period.png" 800x822 "0060ad:both|dd181f:both" \
  -o "$work/period.png" --period "$work/sounding-uniform.txt" "$work/sounding-two-layer-rows.txt"
expected="$work/nothing"

# LF line ends, a report whose last line lacks only its line end, and an
# overflowed field (asterisks) still plot; the asterisk row keeps its phase.
tr -d '\r' <"$golden/sounding-uniform.txt" >"$work/lf.txt"
plot_ok "$work/lf.txt"
head -c -2 "$golden/sounding-uniform.txt" >"$work/unended.txt"
figure_ok "$work/unended.svg" 800x800 "0060ad:102:102" -o "$work/unended.svg" "$work/unended.txt"
sed 's/^\( *\.00020\)     100\.000/\1  **********/' "$golden/sounding-uniform.txt" >"$work/stars.txt"
grep -q '\*\*\*\*\*\*\*\*\*\*' "$work/stars.txt" || fail "could not make the overflow case"
plot_ok "$work/stars.txt"
figure_ok "$work/stars.svg" 800x800 "0060ad:101:102" -o "$work/stars.svg" "$work/stars.txt"

# Every resistivity overflowed: the phase is still drawn, with a warning.
sed 's/^\( *[.0-9]*\)     100\.000/\1  **********/' "$golden/sounding-uniform.txt" >"$work/allstars.txt"
[ "$(grep -c '\*\*\*\*\*\*\*\*\*\*' "$work/allstars.txt")" -eq 102 ] || fail "could not make the all-overflow case"
printf 'plot-report: warning: %s: no apparent resistivity that can be drawn; only the phase is\n' \
  "$work/allstars.txt" >"$work/warnings"
expected="$work/warnings"
figure_ok "$work/allstars.png" "$size" "0060ad:bottom" -o "$work/allstars.png" "$work/allstars.txt"
figure_ok "$work/allstars.svg" "$size" "0060ad:0:102|text=no values to draw" -o "$work/allstars.svg" "$work/allstars.txt"

# A report cut short inside its last line: the broken row is left out, said so.
head -c -4 "$golden/sounding-uniform.txt" >"$work/cut.txt"
printf 'plot-report: warning: %s: the last line is cut short and is left out\n' "$work/cut.txt" >"$work/warnings"
printf 'plot-report: warning: %s: 101 of the 102 rows mtforward writes; missing the rows at 100000.00000 Hz\n' \
  "$work/cut.txt" >>"$work/warnings"
figure_ok "$work/cut.svg" "$size" "0060ad:101:101" -o "$work/cut.svg" "$work/cut.txt"
expected="$work/nothing"

# A report whose name begins with a dash, after --.
cp "$golden/sounding-uniform.txt" "$work/-dash.txt"
figure_ok "$work/dash.png" "$size" "$curves" -o "$work/dash.png" -- -dash.txt

# CSV: exactly the golden rows, written by hand (golden/NOTES.md); names as given.
for report in sounding-uniform sounding-two-layer-rows spectrum-worked-rows; do
  : >"$work/warnings"
  [ "$report" = sounding-uniform ] || short_warning "$work/warnings" "$report.txt"
  expected="$work/warnings"
  "$tool" --csv "$report.txt" >"$work/got.csv" 2>"$work/stderr"
  status=$?
  [ "$status" -eq 0 ] || fail "--csv $report.txt: status $status"
  stderr_ok --csv "$report.txt"
  cmp -s "$work/got.csv" "$golden/$report.csv" ||
    fail "--csv $report.txt differs from golden/$report.csv: $(diff "$golden/$report.csv" "$work/got.csv" | head -5)"
done
expected="$work/nothing"
# Several reports: one header, then the rows of each in the order given.
{ cat "$golden/sounding-uniform.csv"; tail -n +2 "$golden/sounding-two-layer-rows.csv"; } >"$work/want.csv"
"$tool" --csv sounding-uniform.txt sounding-two-layer-rows.txt >"$work/got.csv" 2>/dev/null ||
  fail "--csv of two reports failed"
cmp -s "$work/got.csv" "$work/want.csv" || fail "--csv of two reports: $(diff "$work/want.csv" "$work/got.csv" | head -5)"
# An overflowed field is an empty one, the row's other value stays.
"$tool" --csv stars.txt >"$work/got.csv" 2>"$work/stderr" || fail "--csv stars.txt failed"
stderr_ok --csv stars.txt
[ "$(sed -n 5p "$work/got.csv")" = "stars.txt,0.0002,,44.9819" ] ||
  fail "--csv of an overflowed field gives: $(sed -n 5p "$work/got.csv")"
[ "$(wc -l <"$work/got.csv")" -eq 103 ] || fail "--csv stars.txt: $(wc -l <"$work/got.csv") lines"
# A name with a comma and quotes is quoted as CSV quotes.
cp "$golden/sounding-uniform.txt" "$work/a,\"b\".txt"
"$tool" --csv "a,\"b\".txt" 2>/dev/null | sed -n 2p >"$work/got.csv"
[ "$(cat "$work/got.csv")" = '"a,""b"".txt",0.0001,100.000,44.9819' ] || fail "--csv quoting: $(cat "$work/got.csv")"

# Bad input: one message, status 1 (2 for a wrong command line), no image.
: >"$work/empty.txt"
printf '\r\n   \r\n' >"$work/blank.txt"
head -n 6 "$golden/sounding-uniform.txt" >"$work/norows.txt"
{ head -n 8 "$golden/sounding-uniform.txt"; printf 'Stop - Program terminated.\r\n'; } >"$work/garbage.txt"
{ head -n 8 "$golden/sounding-uniform.txt"; printf '             .00017     100.000     44.9819\r\n'; } >"$work/strange.txt"
{ head -n 8 "$golden/sounding-uniform.txt"; sed -n 8p "$golden/sounding-uniform.txt"; } >"$work/twice.txt"
sed '9s/44\.9819/44.982/' "$golden/sounding-uniform.txt" >"$work/digits.txt"
mkdir "$work/directory"
plot_bad "missing file" 1 "$work/missing.txt" "$work/out.png"
plot_bad "missing file with -o" 1 -o "$work/out.png" "$work/sounding-uniform.txt" "$work/missing.txt"
plot_bad "empty file" 1 "$work/empty.txt" "$work/out.png"
plot_bad "blank file" 1 "$work/blank.txt" "$work/out.png"
plot_bad "dialog answers, not a report" 1 "$source_dir/examples/two-layer.txt" "$work/out.png"
plot_bad "image, not a report" 1 "$work/sounding-uniform-given.png" "$work/out.png"
plot_bad "headings without rows" 1 "$work/norows.txt" "$work/out.png"
plot_bad "a line that is not a row" 1 "$work/garbage.txt" "$work/out.png"
plot_bad "a frequency the program does not write" 1 "$work/strange.txt" "$work/out.png"
plot_bad "a row written twice" 1 "$work/twice.txt" "$work/out.png"
plot_bad "a value with other digits than the report's" 1 "$work/digits.txt" "$work/out.png"
plot_bad "a directory" 1 "$work/directory" "$work/out.png"
plot_bad "unwritable output" 1 "$golden/sounding-uniform.txt" "$work/no/such/dir/out.png"
mkdir "$work/directory.png"
plot_bad "output is a directory" 1 -o "$work/directory.png" "$golden/sounding-uniform.txt"
plot_bad "both kinds" 1 -o "$work/out.png" "$work/sounding-uniform.txt" "$work/spectrum-worked-rows.txt"
plot_bad "both kinds, spectrum first" 1 "$work/spectrum-worked-rows.txt" "$work/sounding-uniform.txt"
plot_bad "both kinds as CSV" 1 --csv "$work/sounding-uniform.txt" "$work/spectrum-worked-rows.txt"
plot_bad "not a report, as CSV" 1 --csv "$work/garbage.txt"
plot_bad "an output name of another kind" 1 -o "$work/out.pdf" "$work/sounding-uniform.txt"
plot_bad "an output name without suffix" 1 -o "$work/out" "$work/sounding-uniform.txt"
plot_bad "the old form with another kind of name" 1 "$work/sounding-uniform.txt" "$work/out.pdf"
plot_bad "periods of a spectrum" 1 --period "$work/spectrum-worked-rows.txt"
plot_bad "no arguments" 2
plot_bad "too many arguments" 2 "$golden/sounding-uniform.txt" "$work/out.png" extra
plot_bad "-o twice" 2 -o "$work/out.png" -o "$work/out.svg" "$golden/sounding-uniform.txt"
plot_bad "-o without a name" 2 "$golden/sounding-uniform.txt" -o
plot_bad "an unknown option" 2 --frequency "$golden/sounding-uniform.txt"
plot_bad "CSV with a picture" 2 --csv -o "$work/out.png" "$golden/sounding-uniform.txt"
plot_bad "CSV with periods" 2 --csv --period "$golden/sounding-uniform.txt"
plot_bad "only options" 2 --period -o "$work/out.png"

# The messages say what is wrong.
"$tool" -o "$work/out.png" "$work/sounding-uniform.txt" "$work/spectrum-worked-rows.txt" 2>"$work/stderr"
grep -q 'sounding.*spectrum\|spectrum.*sounding' "$work/stderr" || fail "both kinds: message does not name them"
"$tool" -o "$work/out.pdf" "$work/sounding-uniform.txt" 2>"$work/stderr"
grep -q '\.png or \.svg' "$work/stderr" || fail "bad output name: message does not say what is wanted"

# A call that fails leaves an older picture of the same name as it was.
cp "$work/sounding-uniform-given.png" "$work/kept.png"
"$tool" -o "$work/kept.png" "$work/sounding-uniform.txt" "$work/missing.txt" 2>/dev/null
cmp -s "$work/kept.png" "$work/sounding-uniform-given.png" || fail "a failed call changed an existing picture"

# Without gnuplot: a clear message naming it, not a traceback.
PATH=/nonexistent "$python" "$tool" "$golden/sounding-uniform.txt" "$work/out.png" 2>"$work/stderr"
status=$?
[ "$status" -eq 1 ] || fail "without gnuplot: status $status"
grep -q 'gnuplot' "$work/stderr" || fail "without gnuplot: message does not name it"
grep -q 'Traceback' "$work/stderr" && fail "without gnuplot: a traceback"
# CSV needs no gnuplot.
PATH=/nonexistent "$python" "$tool" --csv sounding-uniform.txt >"$work/got.csv" 2>/dev/null ||
  fail "--csv without gnuplot failed"

[ "$failures" -eq 0 ] || { echo "$failures failure(s)" >&2; exit 1; }
echo "plot-report: all checks passed"
