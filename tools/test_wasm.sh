#!/usr/bin/env bash
# Builds the engine and its tests as WebAssembly with Emscripten and runs them under node through CTest.
# Usage: tools/test_wasm.sh [build-dir [extra cmake args...]]  (default build-wasm, Release)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build-wasm}"
shift || true

bash "$root/tools/setup.sh"
# emcc's JavaScript tools need acorn, which Debian installs where node does not look by itself.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQX_BUILD_TESTS=ON "$@"
cmake --build "$build" --parallel "$(nproc)"
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)"
