#!/usr/bin/env bash
# Sets up, builds and starts the testbed (or, until it exists, the console demo).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build"

bash "$root/tools/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
# Only what runs; the tests are tools/test.sh's business.
if [ -f "$root/testbed/CMakeLists.txt" ]; then
    cmake --build "$build" --parallel "$(nproc)" --target testbed
else
    cmake --build "$build" --parallel "$(nproc)" --target qorvath_demo
fi

if [ ! -x "$build/testbed/testbed" ]; then
    exec "$build/tools/demo/qorvath_demo"
fi
if [ -z "${DISPLAY:-}" ]; then
    echo "No display found (DISPLAY is not set); to run the testbed without one: xvfb-run -a $build/testbed/testbed"
    exit 1
fi
# The testbed has no options of its own; arguments go to GLUT.
cd "$build/testbed"
exec ./testbed "$@"
