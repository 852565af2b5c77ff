#!/usr/bin/env bash
# Builds in Release and prints the step cost of Qorvath beside Chipmunk2D, and Qorvath's scaling series.
# Extra arguments go to the benchmark (for example --benchmark_filter=pyramid).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-bench"

bash "$root/tools/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQX_BUILD_BENCH=ON -DQX_BUILD_TESTS=OFF \
    -DQX_BUILD_TESTBED=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target qxPeerBench
"$build/bench/qxPeerBench" "$@"
