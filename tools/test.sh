#!/usr/bin/env bash
# Sets up, builds and runs every test. Usage: tools/test.sh [build-dir [extra cmake args...]]
# The default is a Release build in ./build; CI passes a second directory with -DQX_SANITIZE=ON.
# The Python module and its pytest suite are part of it (pass -DQX_BUILD_PYTHON=OFF to leave them out).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
shift || true

bash "$root/tools/setup.sh" test
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQX_BUILD_TESTS=ON -DQX_BUILD_PYTHON=ON "$@"
cmake --build "$build" --parallel "$(nproc)"
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)"
