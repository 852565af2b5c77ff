#!/usr/bin/env bash
# Fuzzes the world snapshot reader with libFuzzer (clang-14) under AddressSanitizer and UndefinedBehaviorSanitizer,
# with assertions on and the pass-through block allocator, for a bounded time. Usage: tools/fuzz_snapshot.sh [seconds]
# The run starts from the stored seeds and regressions, and from a snapshot of every catalog scene when a built
# qorvath command is named in QX_QORVATH (CI passes the Release build's). An input that fails is written into the
# build directory and printed, and should be added to tests/fuzz/snapshot/regressions so that CTest replays it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-30}"
build="$root/build-fuzz-snapshot"

bash "$root/tools/setup.sh" clang
CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g" \
    -DQX_SANITIZE=ON -DQX_BUILD_FUZZERS=ON -DQX_BLOCK_ALLOCATOR_PASSTHROUGH=ON -DQX_BUILD_TESTS=OFF -DQX_BUILD_TESTBED=OFF
cmake --build "$build" --parallel "$(nproc)" --target qxSnapshotFuzzer

work="$build/fuzz-run"
rm -rf "$work"
mkdir -p "$work/corpus" "$work/failures"
cp "$root/tests/fuzz/snapshot/seeds/"* "$work/corpus/"
if [ -n "${QX_QORVATH:-}" ]; then
    # Each scene after a second of its own frames: stacks resting, joints loaded, contacts with impulses.
    "$QX_QORVATH" list | while read -r number title; do
        "$QX_QORVATH" save "$number" --steps 60 -o "$work/corpus/scene-$number.qxsnap" --snapshot > /dev/null
    done
fi

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
"$build/tests/fuzz/snapshot/qxSnapshotFuzzer" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$work/failures/" "$work/corpus" "$root/tests/fuzz/snapshot/regressions" || status=$?

if [ "$status" -ne 0 ]; then
    for f in "$work/failures/"*; do
        [ -e "$f" ] || continue
        echo "snapshot fuzzer: failing input $(basename "$f") (base64): $(base64 -w0 "$f")"
    done
    echo "snapshot fuzzer: FAILED"
    exit "$status"
fi
echo "snapshot fuzzer: no failure in ${seconds} s"
