#!/usr/bin/env bash
# Builds the engine, its tests and the testbed's web page with Emscripten, then runs the tests under node and the
# page in headless Chromium through CTest. The browser test compares a scene's world hash with the native build's
# qorvath, found in build/ (tools/test.sh builds it) unless QX_NATIVE_QORVATH names another.
# Usage: tools/test_wasm.sh [build-dir [extra cmake args...]]  (default build-wasm, Release)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build-wasm}"
shift || true

bash "$root/tools/setup.sh" webtest
# emcc's JavaScript tools need acorn, which Debian installs where node does not look by itself.
export NODE_PATH=/usr/share/nodejs
native="${QX_NATIVE_QORVATH:-$root/build/cli/qorvath}"
emcmake cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQX_BUILD_TESTS=ON \
    "-DQX_NATIVE_QORVATH=$native" "$@"
cmake --build "$build" --parallel "$(nproc)"
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)"
