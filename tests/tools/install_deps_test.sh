#!/bin/sh
# tests/tools/install_deps_test.sh — scripts/install-deps.sh finds what is missing, installs it once as root, and stops otherwise.
# Usage: install_deps_test.sh SOURCE_DIR
set -u
source_dir=$1
script="$source_dir/scripts/install-deps.sh"
failures=0

fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
mkdir "$work/bare-bin" "$work/bare-root" "$work/fake-sbin"

# A stand-in apt-get that only logs how it was called.
cat >"$work/fake-sbin/apt-get" <<EOF
#!/bin/sh
echo "\$DEBIAN_FRONTEND \$*" >>"$work/apt-log"
EOF
chmod +x "$work/fake-sbin/apt-get"

# run LABEL UID ARG...: the script on a machine with nothing installed.
run() {
  label=$1 uid=$2
  shift 2
  rm -f "$work/apt-log"
  INSTALL_DEPS_PATH="$work/bare-bin" INSTALL_DEPS_ROOT="$work/bare-root" INSTALL_DEPS_EUID=$uid \
    PATH="$work/fake-sbin:$PATH" bash "$script" "$@" >"$work/out" 2>"$work/err"
  status=$?
}

# named FILE PREFIX PACKAGE...: the line of FILE after PREFIX lists exactly these packages.
named() {
  file=$1 prefix=$2
  shift 2
  got=$(sed -n "s/^install-deps.sh: $prefix//p" "$file" | tr ' ' '\n' | sed '/^$/d' | sort | tr '\n' ' ')
  want=$(printf '%s\n' "$@" | sort | tr '\n' ' ')
  [ "$got" = "$want" ] || fail "$label: '$prefix' names [$got], expected [$want]"
}

tests_packages="cmake g++ make python3 libgtest-dev gnuplot-nox fonts-liberation groff-base"

# Not root: the missing packages are named, nothing is installed, the status says so.
run "user, tests" 1000 tests
[ "$status" -eq 1 ] || fail "$label: status $status, expected 1"
# shellcheck disable=SC2086 # the package list is split on purpose
named "$work/err" "this machine lacks: " $tests_packages
[ -s "$work/out" ] && fail "$label: wrote to standard output: $(cat "$work/out")"
[ -e "$work/apt-log" ] && fail "$label: apt-get was called"

# Needs that overlap name each package once.
run "user, programs and tests" 1000 programs tests clang
# shellcheck disable=SC2086
named "$work/err" "this machine lacks: " $tests_packages clang

# A dry run says what root would run, and runs nothing.
run "dry run, fuzz" 0 --dry-run fuzz
[ "$status" -eq 0 ] || fail "$label: status $status, expected 0"
named "$work/out" "missing: " clang libclang-rt-dev
[ "$(grep -c 'would run: apt-get update$' "$work/out")" -eq 1 ] || fail "$label: not one apt-get update"
[ -e "$work/apt-log" ] && fail "$label: apt-get was called"

# Root: one update, one non-interactive install of exactly the missing ones; a
# package that the install did not bring is still an error.
run "root, tests" 0 tests
printf 'noninteractive update\nnoninteractive install -y --no-install-recommends %s\n' "$tests_packages" >"$work/want-log"
cmp -s "$work/apt-log" "$work/want-log" ||
  fail "$label: apt-get calls: $(cat "$work/apt-log" 2>/dev/null), expected: $(cat "$work/want-log")"
[ "$status" -eq 1 ] || fail "$label: status $status although nothing was installed"
grep -q 'still missing after the install: ' "$work/err" || fail "$label: no message for what is still missing"

# Wrong command lines: status 2, nothing installed.
for arguments in "" "nonsense" "--frobnicate tests"; do
  # shellcheck disable=SC2086
  run "arguments '$arguments'" 0 $arguments
  [ "$status" -eq 2 ] || fail "$label: status $status, expected 2"
  [ -e "$work/apt-log" ] && fail "$label: apt-get was called"
done

# On this machine: whatever the script calls missing is really not installed,
# so no probe misses what its package put here.
if command -v dpkg >/dev/null 2>&1; then
  INSTALL_DEPS_EUID=0 bash "$script" --dry-run programs tests clang fuzz >"$work/real" 2>&1 ||
    fail "dry run on this machine: status $?: $(cat "$work/real")"
  for package in $(sed -n 's/^install-deps.sh: missing: //p' "$work/real"); do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' &&
      fail "$package is installed, yet the script calls it missing"
  done
fi

[ "$failures" -eq 0 ] || { echo "$failures failure(s)" >&2; exit 1; }
echo "install-deps: all checks passed"
