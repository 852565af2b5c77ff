#!/usr/bin/env bash
# Sets up, builds and starts the testbed; the command-line program (build/cli/qorvath) is built beside it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build"

# Only the packages the two programs need; tools/test.sh adds the tests' own when it runs.
bash "$root/tools/setup.sh" desktop
tests=()
if [ ! -f "$build/CMakeCache.txt" ]; then
    # A fresh build folder leaves the tests out (no GoogleTest yet); one tools/test.sh made keeps its choice.
    tests=(-DQX_BUILD_TESTS=OFF)
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${tests[@]}" >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target testbed qorvath

if [ -z "${DISPLAY:-}" ]; then
    echo "No display found (DISPLAY is not set); to run the testbed without one: xvfb-run -a $build/testbed/testbed"
    exit 1
fi
# The testbed has no options of its own; arguments go to GLUT.
cd "$build/testbed"
exec ./testbed "$@"
