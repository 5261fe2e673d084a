#!/usr/bin/env bash
# Installs the Debian packages that a build, the tests or a CI step need and
# this machine lacks; each need is probed for (a command, a header, a font
# folder, a link), never assumed from the package list.
#
#   scripts/install-deps.sh [--dry-run] NEED...
#
# NEED is one or more of
#   programs   build the two programs and run them under the code page 857 wrapper
#   tests      everything the test suite uses (the programs' needs included)
#   clang      clang++, for the same-digits builds
#   fuzz       clang++ with its libFuzzer runtime
#
# As root: runs `apt-get update` once and installs what is missing, without
# questions; nothing at all when nothing is missing. Otherwise: names the
# missing packages and exits 1. With --dry-run it only says what it would do.
#
# For its own test the probes can be pointed at another system:
#   INSTALL_DEPS_PATH   the PATH that commands are looked up in (default: PATH)
#   INSTALL_DEPS_ROOT   the directory that file probes are taken under (default: /)
#   INSTALL_DEPS_EUID   the user id that decides whether to install (default: id -u)
set -euo pipefail

me=$(basename "$0")
probe_path=${INSTALL_DEPS_PATH:-$PATH}
root=${INSTALL_DEPS_ROOT:-}
euid=${INSTALL_DEPS_EUID:-$(id -u)}

usage() {
  sed -n '/^#   scripts/,/^#   fuzz/s/^# \{0,1\}//p' "$0" >&2
  exit 2
}

has_command() { PATH=$probe_path command -v "$1" >/dev/null 2>&1; }
# A glob under the probed root: true when it names at least one file.
has_file() { compgen -G "$root$1" >/dev/null; }

links_fuzz_target() {
  local dir status=0
  dir=$(mktemp -d)
  printf '%s\n' 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' \
    >"$dir/target.cpp"
  PATH=$probe_path clang++ -fsanitize=fuzzer "$dir/target.cpp" -o "$dir/target" >/dev/null 2>&1 || status=1
  rm -rf "$dir"
  return $status
}

# Whether the thing PACKAGE is installed for is here.
present() {
  case $1 in
    cmake | make | python3) has_command "$1" ;;
    g++) has_command g++ ;;
    libgtest-dev) has_file /usr/include/gtest/gtest.h && has_file '/usr/lib/*/libgtest_main.a' ;;
    # The plots need gnuplot's PNG (cairo) and SVG terminals, not just a gnuplot.
    gnuplot-nox) has_command gnuplot &&
      PATH=$probe_path gnuplot -e 'set terminal pngcairo; set terminal svg' </dev/null >/dev/null 2>&1 ;;
    fonts-liberation) has_file /usr/share/fonts/truetype/liberation ;;
    groff-base) has_command groff ;;
    clang) has_command clang++ ;;
    # The fuzz targets link clang's libFuzzer runtime: try exactly that.
    libclang-rt-dev) has_command clang++ && links_fuzz_target ;;
  esac
}

packages_for() {
  case $1 in
    programs) echo cmake g++ make python3 ;;
    tests) echo cmake g++ make python3 libgtest-dev gnuplot-nox fonts-liberation groff-base ;;
    clang) echo clang ;;
    fuzz) echo clang libclang-rt-dev ;;
  esac
}

dry_run=false
needs=()
for argument in "$@"; do
  case $argument in
    --dry-run) dry_run=true ;;
    -h | --help) usage ;;
    -*) echo "$me: unknown option '$argument'" >&2; usage ;;
    *) needs+=("$argument") ;;
  esac
done
[ ${#needs[@]} -gt 0 ] || usage
for need in "${needs[@]}"; do
  case $need in
    programs | tests | clang | fuzz) ;;
    *) echo "$me: unknown need '$need'" >&2; usage ;;
  esac
done

wanted=()
for need in "${needs[@]}"; do
  for package in $(packages_for "$need"); do
    case " ${wanted[*]-} " in *" $package "*) ;; *) wanted+=("$package") ;; esac
  done
done

missing_now() {
  local package
  for package in "${wanted[@]}"; do
    present "$package" || echo "$package"
  done
}

mapfile -t missing < <(missing_now)
[ ${#missing[@]} -gt 0 ] || exit 0

if $dry_run; then
  echo "$me: missing: ${missing[*]}"
  echo "$me: as root it would run: apt-get update"
  echo "$me: as root it would run: apt-get install -y --no-install-recommends ${missing[*]}"
  exit 0
fi
if [ "$euid" -ne 0 ]; then
  {
    echo "$me: this machine lacks: ${missing[*]}"
    echo "$me: install them (as root: apt-get install ${missing[*]}) or run this script as root"
  } >&2
  exit 1
fi
command -v apt-get >/dev/null 2>&1 ||
  { echo "$me: no apt-get on this machine; install by hand what gives: ${missing[*]}" >&2; exit 1; }

echo "$me: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update </dev/null
apt-get install -y --no-install-recommends "${missing[@]}" </dev/null

mapfile -t missing < <(missing_now)
if [ ${#missing[@]} -gt 0 ]; then
  echo "$me: still missing after the install: ${missing[*]}" >&2
  exit 1
fi
