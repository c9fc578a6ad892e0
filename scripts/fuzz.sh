#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang and runs each on its seed corpus for a few
# seconds (the first argument, default 4); fails when any target crashes, leaks or hangs.
# ORVANE_TEST_JOBS bounds the build's and the runs' parallelism (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."

SECONDS_EACH="${1:-4}"
JOBS="${ORVANE_TEST_JOBS:-$(nproc)}"
FUZZ_DIR="${ORVANE_FUZZ_BUILD_DIR:-build/fuzz}"
cmake -S . -B "$FUZZ_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
      -DORVANE_FUZZ=ON -DORVANE_TESTS=OFF -DORVANE_BENCH=OFF > /dev/null
cmake --build "$FUZZ_DIR" --parallel "$JOBS" --target orvane_fuzz

OUT="$FUZZ_DIR/tests/fuzz"
rm -rf "$OUT/work" "$OUT/logs"
mkdir -p "$OUT/work" "$OUT/logs" "$OUT/artifacts"
export QT_QPA_PLATFORM=offscreen

# New inputs go to a work directory made afresh, so the seed corpus stays what the writers made.
run_one() {
  local target="$1" name
  name="$(basename "$target")"
  mkdir -p "$OUT/work/$name"
  if "$target" -max_total_time="$SECONDS_EACH" -timeout=60 -rss_limit_mb=4096 -print_final_stats=1 \
       -artifact_prefix="$OUT/artifacts/$name-" "$OUT/work/$name" "$OUT/corpus/$name" > "$OUT/logs/$name.log" 2>&1; then
    echo "fuzz $name: $(grep -o 'stat::number_of_executed_units: [0-9]*' "$OUT/logs/$name.log" | grep -o '[0-9]*$') runs, no fault"
  else
    echo "fuzz $name: FAILED (log: $OUT/logs/$name.log)"
    tail -n 60 "$OUT/logs/$name.log"
    return 1
  fi
}
export -f run_one
export OUT SECONDS_EACH

# One program per tests/fuzz/<name>_fuzz.cpp (a program left from a removed source is not run).
for src in tests/fuzz/*_fuzz.cpp; do
  echo "$OUT/$(basename "$src" .cpp)"
done | xargs -P "$JOBS" -I{} bash -c 'run_one "$@"' _ {}
