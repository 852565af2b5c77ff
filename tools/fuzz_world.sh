#!/usr/bin/env bash
# Fuzzes the engine's world API with libFuzzer (clang-14) under AddressSanitizer and UndefinedBehaviorSanitizer,
# with assertions on and the pass-through block allocator, for a bounded time. Usage: tools/fuzz_world.sh [seconds]
# The run starts from the stored corpus and works on a copy of it; an input that fails is written into the build
# directory and printed, and should be added to tests/fuzz/world/regressions so that CTest replays it from then on.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
build="$root/build-fuzz-world"

bash "$root/tools/setup.sh" clang
CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g" \
    -DQX_SANITIZE=ON -DQX_BUILD_FUZZERS=ON -DQX_BLOCK_ALLOCATOR_PASSTHROUGH=ON -DQX_BUILD_TESTS=OFF -DQX_BUILD_TESTBED=OFF
cmake --build "$build" --parallel "$(nproc)" --target qxWorldFuzzer

work="$build/fuzz-run"
rm -rf "$work"
mkdir -p "$work/corpus" "$work/failures"
cp "$root/tests/fuzz/world/corpus/"* "$work/corpus/"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
"$build/tests/fuzz/world/qxWorldFuzzer" -max_total_time="$seconds" -max_len=2048 -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$work/failures/" "$work/corpus" "$root/tests/fuzz/world/regressions" || status=$?

if [ "$status" -ne 0 ]; then
    for f in "$work/failures/"*; do
        [ -e "$f" ] || continue
        echo "world fuzzer: failing input $(basename "$f") (base64): $(base64 -w0 "$f")"
    done
    echo "world fuzzer: FAILED"
    exit "$status"
fi
echo "world fuzzer: no failure in ${seconds} s"
