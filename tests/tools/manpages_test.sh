#!/bin/sh
# tests/tools/manpages_test.sh — the manual pages render cleanly and say what the programs do.
# Usage: manpages_test.sh SOURCE_DIR MTFORWARD COLECOLE ERROR_LIST
set -u
source_dir=$1 mtforward=$2 colecole=$3 error_list=$4
failures=0

fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

command -v groff >/dev/null 2>&1 ||
  { echo "FAIL: groff is not installed (apt-get install groff-base)" >&2; exit 1; }
python=$(python3 -c "import sys; print(sys.executable)") ||
  { echo "FAIL: python3 is not installed" >&2; exit 1; }

work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT

# Every warning groff knows, on the default device and on a terminal's.
for page in mtforward colecole geocalc-plot-report geocalc-cp857; do
  for device in ps utf8; do
    groff -man -ww -z -T"$device" "$source_dir/man/$page.1" 2>"$work/stderr"
    status=$?
    [ "$status" -eq 0 ] || fail "$page.1 on $device: groff status $status"
    [ -s "$work/stderr" ] && fail "$page.1 on $device: $(cat "$work/stderr")"
  done
  # Wide lines, so that no message is broken or hyphenated.
  groff -man -Tutf8 -rLL=400n -P-cbou "$source_dir/man/$page.1" >"$work/$page.txt" 2>/dev/null ||
    fail "$page.1 does not render"
done

# What the programs really show: their prompts (code page 857), the file-name
# question, and mtforward's answer to an impossible layer count.
cd "$work" || exit 1
printf '1\n100\n\nsounding.txt\n' | "$mtforward" >mtforward.out 2>mtforward.err ||
  fail "mtforward run failed"
printf '0\n' | "$mtforward" >mtforward-count.out 2>mtforward-count.err &&
  fail "mtforward accepted 0 layers"
printf '100 0.5 0.5 1\nspectrum.txt\n' | "$colecole" >colecole.out 2>colecole.err ||
  fail "colecole run failed"
# What the tools' own usage texts list as options.
"$source_dir/tools/plot-report" --help >geocalc-plot-report.help || fail "plot-report --help failed"
"$source_dir/tools/cp857" --help >geocalc-cp857.help || fail "cp857 --help failed"

"$error_list" >errors.txt || fail "the list of errors could not be printed"
"$python" - "$work/errors.txt" "$work" <<'EOF' || failures=$((failures + 1))
import re, sys
errors, work = sys.argv[1], sys.argv[2]

def page(name):
    text = open(f"{work}/{name}.txt", encoding="utf-8").read()
    return text.replace("\u2010", "-").replace("\u2212", "-")

def normal(text):
    return " ".join(text.split())

problems = []
# Every numbered error of the run-time library, with its exact short text,
# and no F-number the library does not have.
table = dict(line.rstrip("\n").split("\t") for line in open(errors))
if len(table) < 40:
    problems.append(f"only {len(table)} errors in the library's list")
for name in ("mtforward", "colecole"):
    text = normal(page(name))
    for code, message in sorted(table.items()):
        if code not in text:
            problems.append(f"{name}.1: {code} is not described")
        # beside its number, or on the report's second line after it
        elif message and not re.search(re.escape(code) + r" (- )?" + re.escape(message), text):
            problems.append(f"{name}.1: {code} without its text '{message}'")
    extra = set(re.findall(r"F6\d{3}", text)) - set(table)
    if extra:
        problems.append(f"{name}.1: error numbers the library does not have: {sorted(extra)}")
    for status in ("128+n", "255"):
        if status not in text:
            problems.append(f"{name}.1: exit status {status} is not described")

# Each line a program showed is in its page, letter for letter.
for name, runs in (("mtforward", ("mtforward", "mtforward-count")), ("colecole", ("colecole",))):
    lines = {line.strip() for line in page(name).splitlines()}
    text = normal(page(name))
    for run in (f"{run}.{stream}" for run in runs for stream in ("out", "err")):
        shown = open(f"{work}/{run}", "rb").read().decode("cp857")
        for line in shown.replace("\r", "\n").split("\n"):
            line = line.strip()
            if line and line not in lines and normal(line) not in text:
                problems.append(f"{name}.1: the program shows '{line}', the page does not")

# The options: the programs' two, and every one the tools' usage texts list.
for name in ("mtforward", "colecole"):
    for option in ("--help", "--version", "./--help"):
        if option not in page(name):
            problems.append(f"{name}.1: {option} is not described")
for name in ("geocalc-plot-report", "geocalc-cp857"):
    listed = set(re.findall(r"(?<![\w-])(-{1,2}[a-z][a-z-]*)", open(f"{work}/{name}.help").read()))
    if not listed:
        problems.append(f"{name}: its usage text lists no option")
    for option in sorted(listed - set(re.findall(r"(?<![\w-])(-{1,2}[a-z][a-z-]*)", page(name)))):
        problems.append(f"{name}.1: the option {option} of the usage text is not described")

for problem in problems:
    print("FAIL:", problem, file=sys.stderr)
sys.exit(1 if problems else 0)
EOF

[ "$failures" -eq 0 ] || { echo "$failures failure(s)" >&2; exit 1; }
echo "manual pages: all checks passed"
