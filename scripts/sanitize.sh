#!/usr/bin/env bash
# Runs the whole test suite in a build with AddressSanitizer and
# UndefinedBehaviorSanitizer, and in the ordinary build.
#
#   scripts/sanitize.sh [--sanitized-only]   (skip the ordinary build, e.g. when CI has just run it)
#   SANITIZE_BUILD  build directory of the sanitized build (default build-sanitize)
#   NORMAL_BUILD    build directory of the ordinary build (default build-normal)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh tests

# The same settings the test runner gives each test (tests/CMakeLists.txt);
# here also for the test discovery that runs during the build. textio's own
# SIGFPE handler is the floating-point fault report, so the sanitizer runtime
# leaves that signal alone; its own findings exit with 86, a status no program
# documents, so that no test can take one for an ordinary error end.
export ASAN_OPTIONS="handle_sigfpe=0:allow_user_segv_handler=1:exitcode=86:detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:exitcode=86"

suite() {  # build directory, then configure options
  local dir="$1"
  shift
  echo "== test suite in $dir $*"
  cmake -S . -B "$dir" -DTEXTIO_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j"$(nproc)"
  ctest --test-dir "$dir" --output-on-failure -j"$(nproc)" --timeout 900 </dev/null
}

if [ "${1:-}" != "--sanitized-only" ]; then
  suite "${NORMAL_BUILD:-build-normal}"
fi
suite "${SANITIZE_BUILD:-build-sanitize}" -DTEXTIO_SANITIZE=ON
