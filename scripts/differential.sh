#!/usr/bin/env bash
# Not one byte changes: builds an earlier commit and the working tree the same
# way (only the two programs, no tests), then runs generated inputs of both
# programs through both builds and requires the same report files, standard
# output, standard error and exit status from each. Prints how the runs ended
# and every difference, saves each differing input, and exits 1 on any.
#
#   scripts/differential.sh [--count N] [--jobs J] [--seed S] [--timeout T] [--keep K] [--by-kind] BASE_COMMIT
#
#   --count N    inputs per program (default 2000)
#   --jobs J     runs at once (default nproc)
#   --seed S     the generator's seed (default 1); a case is made again from
#                the seed and its index alone (scripts/differential_inputs.py)
#   --timeout T  seconds a run may take before it counts as hung (default 20)
#   --keep K     differing cases saved per program (default 100)
#   --by-kind    also count the ends for each kind of generated input
#   DIFFERENTIAL_WORK  folder for the builds and the differing cases
#                      (default build-differential)
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"

usage() {
  sed -n '/^#   scripts/,/^#  *(default build-differential)/s/^#   //p' "$0" >&2
  exit 2
}

count=2000 jobs="$(nproc)" seed=1 timeout=20 keep=100 by_kind=() base=""
while [ $# -gt 0 ]; do
  case "$1" in
    --count) count="${2:?}"; shift 2 ;;
    --jobs) jobs="${2:?}"; shift 2 ;;
    --seed) seed="${2:?}"; shift 2 ;;
    --timeout) timeout="${2:?}"; shift 2 ;;
    --keep) keep="${2:?}"; shift 2 ;;
    --by-kind) by_kind=(--by-kind); shift ;;
    -h|--help) usage ;;
    -*) echo "differential.sh: unknown option $1" >&2; usage ;;
    *) [ -z "$base" ] || usage; base="$1"; shift ;;
  esac
done
[ -n "$base" ] || usage
commit="$(git rev-parse --verify --quiet "$base^{commit}")" || {
  echo "differential.sh: $base is no commit" >&2
  exit 2
}

work="${DIFFERENTIAL_WORK:-build-differential}"
mkdir -p "$work"
work="$(realpath "$work")"

build() {  # source folder, build folder
  cmake -S "$1" -B "$2" -DTEXTIO_TESTS=OFF >/dev/null
  cmake --build "$2" -j"$jobs" --target mtforward colecole >/dev/null
}

# The earlier commit from git's own copy of it, unpacked again only when
# another commit is asked for, so that a second run rebuilds nothing.
echo "== build $commit"
if [ "$(cat "$work/base-src/.commit" 2>/dev/null)" != "$commit" ]; then
  rm -rf "$work/base-src" "$work/base"
  mkdir -p "$work/base-src"
  git archive "$commit" | tar -x -C "$work/base-src"
  echo "$commit" >"$work/base-src/.commit"
fi
build "$work/base-src" "$work/base"
echo "== build the working tree"
build "$root" "$work/new"

python3 "$root/scripts/differential_run.py" --base "$work/base" --new "$work/new" --count "$count" \
  --jobs "$jobs" --seed "$seed" --timeout "$timeout" --keep "$keep" --out "$work/differences" "${by_kind[@]}"
