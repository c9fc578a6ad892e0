#!/usr/bin/env bash
# Sets up and runs every test: the whole suite in the Debug build with AddressSanitizer and
# UndefinedBehaviorSanitizer, then in the optimised build that the run command makes
# (RelWithDebInfo), then every fuzz target on its seeds. Each failure is reported with its build;
# the script fails when anything failed. Arguments go to both ctest runs (e.g. -L store).
set -uo pipefail
cd "$(dirname "$0")/.."
ROOT="$(pwd)"

bash scripts/setup.sh || exit 1

# ORVANE_TEST_JOBS bounds every build's and run's parallelism (default: every core).
export ORVANE_TEST_JOBS="${ORVANE_TEST_JOBS:-$(nproc)}"
JOBS="$ORVANE_TEST_JOBS"
export QT_QPA_PLATFORM=offscreen
FAILURES=()

# run_suite NAME BUILD_DIR CMAKE_FLAGS... -- CTEST_ARGS...
run_suite() {
  local name="$1" dir="$2"
  shift 2
  local flags=()
  while [ "$#" -gt 0 ] && [ "$1" != "--" ]; do
    flags+=("$1")
    shift
  done
  [ "$#" -gt 0 ] && shift
  echo "== $name build ($dir)"
  if ! cmake -S . -B "$dir" -G Ninja "${flags[@]}" -DORVANE_BENCH=OFF || ! cmake --build "$dir" --parallel "$JOBS"; then
    FAILURES+=("$name build: does not build")
    return
  fi
  local failed_list="$dir/Testing/Temporary/LastTestsFailed.log"
  rm -f "$failed_list"
  if (cd "$dir" && ctest --output-on-failure --parallel "$JOBS" --timeout 300 "$@"); then
    return
  fi
  if [ -s "$failed_list" ]; then
    while IFS= read -r line; do
      FAILURES+=("$name build: ${line#*:}")
    done < "$failed_list"
  else
    FAILURES+=("$name build: ctest failed")
  fi
}

run_suite sanitizer "${ORVANE_TEST_BUILD_DIR:-build/test}" \
  -DCMAKE_BUILD_TYPE=Debug -DORVANE_SANITIZE=ON -- "$@"
run_suite optimised "${ORVANE_TEST_RELEASE_BUILD_DIR:-build/rel}" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANE_SANITIZE=OFF -- "$@"

# The fuzz targets, each for a few seconds on its seeds.
echo "== fuzz targets"
cd "$ROOT"
if ! bash scripts/fuzz.sh; then
  FAILURES+=("fuzz: a target failed (see above)")
fi

if [ "${#FAILURES[@]}" -gt 0 ]; then
  echo
  echo "FAILED:"
  printf '  %s\n' "${FAILURES[@]}"
  exit 1
fi
echo
echo "All tests passed in the sanitizer and the optimised build, and every fuzz target ran without a fault."
