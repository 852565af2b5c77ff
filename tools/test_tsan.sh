#!/usr/bin/env bash
# Builds the engine and the parallel-step tests with ThreadSanitizer (clang) and runs them: every phase of the step
# that runs on the thread pool, with and without listeners, for 1 to 8 workers, the pool's own tests, and separate
# worlds stepped on threads of their own at the same time (the shared work counters and the tables filled on first
# use).
# Usage: tools/test_tsan.sh [BUILD_DIR]   (default build-tsan)
set -euo pipefail

cd "$(dirname "$0")/.."
bash tools/setup.sh test clang
build_dir="${1:-build-tsan}"
jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-4}"

cmake -S . -B "$build_dir" -G Ninja \
    -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g -fsanitize=thread -fno-omit-frame-pointer" \
    "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread" \
    -DQX_BUILD_TESTBED=OFF -DQX_BUILD_TESTS=ON >/dev/null
cmake --build "$build_dir" --parallel "$jobs" --target qxParallelStepTest qxThreadPoolTest qxWorldThreadsTest

export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
"$build_dir/tests/qxThreadPoolTest"
"$build_dir/tests/qxParallelStepTest"
"$build_dir/tests/qxWorldThreadsTest"
echo "ThreadSanitizer: no race found"
