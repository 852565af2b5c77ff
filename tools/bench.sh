#!/usr/bin/env bash
# One run of every benchmark behind docs/performance.md, in Release, printed as markdown tables:
# - Qorvath beside Chipmunk2D twice: against Debian's packaged library (built with its debug checks on) and against
#   the same 7.0.3 source package built here in release (-O3 -DNDEBUG, no fast-math, doubles as packaged);
# - Qorvath's scaling series;
# - the worker speed-ups, the pair-finding cliffs and any other benchmark below, where the build has them.
# Every Qorvath variant the peer benchmark lists (solver modes) runs beside the default one.
# Results (Google Benchmark JSON) and the tables go to build-bench/results/. Extra arguments go to every benchmark
# (for example --benchmark_filter=pyramid). The peer comparison runs QX_BENCH_ROUNDS rounds (3) of
# QX_BENCH_REPETITIONS repetitions (7) of every benchmark in each peer program.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-bench"
results="$build/results"
jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
repetitions="${QX_BENCH_REPETITIONS:-7}"
rounds="${QX_BENCH_ROUNDS:-3}"
started=$(date +%s)
extra=("$@")

bash "$root/tools/setup.sh" bench

# The release peer: Debian's source package of Chipmunk2D (the deb-src entry comes from setup.sh), built with its
# own CMake. Its Release type adds -ffast-math, so the flags are given whole under the plain build type.
peer_source="$build/chipmunk-source"
if ! compgen -G "$peer_source/chipmunk-*/CMakeLists.txt" > /dev/null; then
    rm -rf "$peer_source"
    mkdir -p "$peer_source"
    (cd "$peer_source" && apt-get source -q chipmunk)
fi
peer_dir="$(compgen -G "$peer_source/chipmunk-*/CMakeLists.txt" | head -n 1)"
peer_dir="$(dirname "$peer_dir")"
cmake -S "$peer_dir" -B "$build/chipmunk-release" -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_C_FLAGS="-O3 -DNDEBUG" \
    -DBUILD_DEMOS=OFF -DBUILD_STATIC=OFF -DINSTALL_STATIC=OFF -DBUILD_SHARED=ON > /dev/null
cmake --build "$build/chipmunk-release" --parallel "$jobs"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQX_BUILD_BENCH=ON -DQX_BUILD_TESTS=OFF \
    -DQX_BUILD_TESTBED=OFF -DQX_CHIPMUNK_RELEASE_INCLUDE="$peer_dir/include" \
    -DQX_CHIPMUNK_RELEASE_LIBRARY="$build/chipmunk-release/src/libchipmunk.so" > /dev/null

has_target() {
    ninja -C "$build" -t targets all | grep -q "^$1: "
}
# The benchmarks other branches add; each runs only where the build has it.
optional=(qxParallelStepBench qxPairFindingBench qxWideSolverBench)
targets=(qxPeerBench qxPeerBenchRelease)
for t in "${optional[@]}"; do
    if has_target "$t"; then
        targets+=("$t")
    fi
done
cmake --build "$build" --parallel "$jobs" --target "${targets[@]}"

rm -rf "$results"
mkdir -p "$results"
# run_bench NAME EXECUTABLE ARGS...: one benchmark program, its results in $results/NAME.json.
run_bench() {
    local name="$1" executable="$2"
    shift 2
    echo "== $name"
    "$build/bench/$executable" --benchmark_out="$results/$name.json" --benchmark_out_format=json "$@" "${extra[@]}"
}
# The two peer programs take turns, in rounds, so that a change in the machine's load over the run falls on both;
# every repetition is kept in the JSON (the report pools the rounds), the console shows the aggregates.
peer=(--benchmark_filter='^(qorvath|chipmunk)' --benchmark_repetitions="$repetitions"
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=false
    --benchmark_display_aggregates_only=true)
for round in $(seq "$rounds"); do
    run_bench "peer-packaged-$round" qxPeerBench "${peer[@]}"
    run_bench "peer-release-$round" qxPeerBenchRelease "${peer[@]}"
done
run_bench scaling qxPeerBench --benchmark_filter='^scaling/' --benchmark_repetitions=7
for t in "${targets[@]:2}"; do
    run_bench "$t" "$t"
done

# The two peer builds should step the same trajectories: every body's position and angle after the warm-up and
# the timed steps, in both; the start and Qorvath's own positions tell which boxes fell in each engine.
for world in pyramid grid_70x50 grid_350x10 circles chain; do
    "$build/bench/qxPeerBench" --qx_positions="chipmunk,$world,0" > "$results/positions-start-$world.txt"
    "$build/bench/qxPeerBench" --qx_positions="chipmunk,$world,180" > "$results/positions-packaged-$world.txt"
    "$build/bench/qxPeerBenchRelease" --qx_positions="chipmunk,$world,180" > "$results/positions-release-$world.txt"
    "$build/bench/qxPeerBench" --qx_positions="qorvath,$world,180" > "$results/positions-qorvath-$world.txt"
done

echo "== tables (also in $results/report.md)"
python3 "$root/tools/bench_report.py" "$results" --seconds "$(($(date +%s) - started))" | tee "$results/report.md"
