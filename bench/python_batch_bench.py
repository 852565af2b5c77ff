"""Many worlds at once: the batched call on worker threads against one worker and a Python loop, Python threads
stepping their own worlds, and sweeps on a local Dask cluster of 4 worker processes against one.

    PYTHONPATH=build/python /usr/bin/python3 bench/python_batch_bench.py [--quick]

Prints markdown tables of medians over interleaved repetitions (every variant once per round, so a machine whose
load changes affects all of them alike) and their ratios. Not a test: nothing here passes or fails.
"""

import argparse
import logging
import os
import pathlib
import runpy
import statistics
import threading
import time

import numpy as np

import qorvath
from qorvath import sweep

CARTPOLE = runpy.run_path(str(pathlib.Path(__file__).resolve().parents[1] / "python" / "examples" / "cartpole.py"))


def cartpoles(count):
    worlds = [CARTPOLE["make_cartpole"]() for _ in range(count)]
    for world in worlds:
        world.bodies[2].angular_velocity = 0.3  # the poles fall and swing: every world keeps working
    return worlds


def interleaved(variants, rounds):
    """{name: median seconds} with each round running every variant once, in order."""
    times = {name: [] for name in variants}
    for _ in range(rounds):
        for name, run in variants.items():
            started = time.perf_counter()
            run()
            times[name].append(time.perf_counter() - started)
    return {name: statistics.median(values) for name, values in times.items()}


def table(title, medians, base, unit_count, unit):
    print(f"\n### {title}\n")
    print(f"| variant | median s | {unit} per s | speed-up over {base} |")
    print("| --- | ---: | ---: | ---: |")
    for name, seconds in medians.items():
        print(f"| {name} | {seconds:.4f} | {unit_count / seconds:,.0f} | {medians[base] / seconds:.2f}x |")


def batched_cartpoles(worlds_count, steps, rounds):
    worlds = cartpoles(worlds_count)
    batches = {n: qorvath.Batch(worlds, bodies=[1, 2], actions=[("force", 1)], threads=n) for n in (1, 8)}
    actions = np.zeros((worlds_count, 2), dtype=np.float32)
    actions[:, 0] = 1.0

    carts = [(world, world.bodies[1]) for world in worlds]

    def loop():
        for _ in range(steps):
            for world, cart in carts:
                cart.apply_force((1.0, 0.0))
                world.step(1 / 50, 8, 3)

    out = np.zeros(batches[8].observation_shape, dtype=np.float32)

    def one_step_calls():
        # A vector environment's shape: one call per step, observations into the same array.
        for _ in range(steps):
            batches[8].step(1, 1 / 50, actions=actions, out=out)

    variants = {
        "Python loop of world.step": loop,
        "Batch.step, 1 worker": lambda: batches[1].step(steps, 1 / 50, actions=actions),
        "Batch.step, 8 workers": lambda: batches[8].step(steps, 1 / 50, actions=actions),
        "Batch.step, 8 workers, one call per step": one_step_calls,
    }
    medians = interleaved(variants, rounds)
    table(f"{worlds_count} cart-poles x {steps} steps", medians, "Python loop of world.step",
          worlds_count * steps, "world steps")
    print(f"\n8 workers over 1: {medians['Batch.step, 1 worker'] / medians['Batch.step, 8 workers']:.2f}x")


def python_threads(rounds):
    """Four Python threads each stepping its own pyramid against one thread stepping all four."""
    steps = 120

    def worlds():
        return [qorvath.scenes.create("pyramid") for _ in range(4)]

    def one_thread():
        for world in worlds():
            for _ in range(steps):
                world.step(1 / 60)

    def four_threads():
        threads = [threading.Thread(target=lambda w=w: [w.step(1 / 60) for _ in range(steps)]) for w in worlds()]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()

    medians = interleaved({"1 thread, 4 worlds": one_thread, "4 threads, 1 world each": four_threads}, rounds)
    table(f"4 pyramids x {steps} steps, world.step from Python threads", medians, "1 thread, 4 worlds",
          4 * steps, "world steps")


def cluster_sweep(jobs_count, steps, scene, rounds):
    from distributed import Client, LocalCluster

    jobs = [sweep.Job(scene, steps=steps) for _ in range(jobs_count)]
    medians = {}
    expected = None
    for workers in (1, 4):
        with LocalCluster(n_workers=workers, threads_per_worker=1, processes=True, host="127.0.0.1",
                          dashboard_address=None, silence_logs=logging.ERROR) as cluster, Client(cluster) as client:
            sweep.run(jobs[:workers], client=client)  # workers warm: the module imported in each
            times = []
            for _ in range(rounds):
                started = time.perf_counter()
                results = sweep.run(jobs, client=client)
                times.append(time.perf_counter() - started)
                hashes = [r.hash for r in results]
                assert all(r.ok for r in results) and (expected is None or hashes == expected)
                expected = hashes
            medians[f"LocalCluster, {workers} process{'es' if workers > 1 else ''}"] = statistics.median(times)
    started = time.perf_counter()
    sweep.run(jobs, threads=4)
    medians["no client: Batch, 4 workers"] = time.perf_counter() - started
    table(f"{jobs_count} worlds ({scene}) x {steps} steps on a local cluster", medians, "LocalCluster, 1 process",
          jobs_count * steps, "world steps")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--quick", action="store_true", help="fewer steps and rounds, to see that it runs")
    quick = parser.parse_args().quick
    print(f"machine: {os.cpu_count()} logical processors, load average {os.getloadavg()[0]:.1f} at the start")
    batched_cartpoles(256, 50 if quick else 500, 1 if quick else 5)
    python_threads(1 if quick else 5)
    cluster_sweep(20 if quick else 200, 100 if quick else 1000, "vertical-stack", 1 if quick else 2)
    print(f"\nload average {os.getloadavg()[0]:.1f} at the end")


if __name__ == "__main__":
    main()
