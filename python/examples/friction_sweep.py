"""A friction sweep on a local Dask cluster: how far a box slides down a ramp, plotted with matplotlib.

    PYTHONPATH=build/python /usr/bin/python3 python/examples/friction_sweep.py [out.png]

Each job builds the ramp with one friction and steps it three seconds; the cluster's worker processes run the jobs,
and the results come back in job order with each world's hash and the measured slide.
"""

import logging
import sys

import matplotlib

matplotlib.use("Agg")  # no display needed
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

import qorvath  # noqa: E402
from qorvath import sweep  # noqa: E402


def ramp(friction, angle=0.3):
    """A box resting on a plank tilted by angle (rad); both surfaces have this friction."""
    world = qorvath.World(gravity=(0, -10))
    plank = world.create_body(type=qorvath.STATIC, angle=-angle)
    plank.create_box(10, 0.1, friction=friction)
    box = world.create_body(position=(-4, 2.5), angle=-angle)
    box.create_box(0.3, 0.3, density=1.0, friction=friction)
    return world


def slide(world):
    """How far right the box ended, in metres."""
    return world.bodies[1].position[0] + 4.0


def main(output="friction_sweep.png", workers=2, frictions=None):
    from distributed import Client, LocalCluster

    frictions = np.linspace(0.0, 0.5, 11) if frictions is None else frictions
    jobs = [sweep.Job(ramp, steps=180, parameters={"friction": float(f)}) for f in frictions]
    with LocalCluster(n_workers=workers, threads_per_worker=1, processes=True, host="127.0.0.1",
                      dashboard_address=None, silence_logs=logging.ERROR) as cluster, Client(cluster) as client:
        results = sweep.run(jobs, client=client, metrics=[slide])
    failed = [r for r in results if not r.ok]
    if failed:
        raise failed[0].error
    slides = [r.metrics["slide"] for r in results]

    figure, axes = plt.subplots(figsize=(6, 4))
    axes.plot(frictions, slides, marker="o")
    # Above tan(angle) (about 0.31) friction holds the box where it was put.
    axes.axvline(np.tan(0.3), color="grey", linestyle=":", label="tan(ramp angle)")
    axes.set_xlabel("friction")
    axes.set_ylabel("slide in 3 s (m)")
    axes.set_title("A box on a 0.3 rad ramp")
    axes.legend()
    figure.tight_layout()
    figure.savefig(output)
    plt.close(figure)
    print(f"{len(results)} jobs on {workers} workers: slides from {max(slides):.2f} m to {min(slides):.2f} m; "
          f"plot in {output}")
    return slides


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "friction_sweep.png")
