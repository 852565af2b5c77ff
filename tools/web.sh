#!/usr/bin/env bash
# Builds the testbed's web page with Emscripten and serves it on 127.0.0.1, printing the address.
# Usage: tools/web.sh [port]  (default 8080; the page is built in build-web/)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
port="${1:-8080}"
build="$root/build-web"

bash "$root/tools/setup.sh" web
# emcc's JavaScript tools need acorn, which Debian installs where node does not look by itself.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQX_BUILD_TESTS=OFF
cmake --build "$build" --parallel "$(nproc)" --target testbed_web

echo "The testbed is at http://127.0.0.1:$port/ (Ctrl-C stops the server)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$build/web"
