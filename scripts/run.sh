#!/usr/bin/env bash
# Sets up, builds and starts the client. Arguments are passed to the program.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

BUILD_DIR="${ORVANE_BUILD_DIR:-build/release}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANE_TESTS=OFF -DORVANE_BENCH=OFF
cmake --build "$BUILD_DIR" --parallel "$(nproc)" --target orvane

exec "$BUILD_DIR/programs/orvane" "$@"
