#!/usr/bin/env python3
"""A pyramid of boxes falls onto the ground; saves a plot of every box's height over time as a PNG.

    PYTHONPATH=build/python /usr/bin/python3 python/examples/falling_pyramid.py [output.png]
"""

import sys

import matplotlib

matplotlib.use("Agg")  # no display needed
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

import qorvath  # noqa: E402

ROWS = 10
STEPS = 240
DT = 1.0 / 60.0


def build_pyramid(world, rows):
    """Ground, and rows of half-metre boxes lifted 3 m so that the pyramid drops onto it."""
    ground = world.create_body(type=qorvath.STATIC)
    ground.create_edge((-40, 0), (40, 0))
    for row in range(rows):
        for column in range(rows - row):
            x = -0.5625 * (rows - 1) + 0.5625 * row + 1.125 * column
            box = world.create_body(position=(x, 3.75 + 1.25 * row))
            box.create_box(0.5, 0.5, density=5.0, friction=0.2)


def main(output):
    world = qorvath.World(gravity=(0, -10))
    build_pyramid(world, ROWS)
    heights = np.empty((STEPS + 1, world.body_count), dtype=np.float32)
    rows = np.empty((world.body_count, 3), dtype=np.float32)
    heights[0] = world.transforms(out=rows)[:, 1]
    for i in range(1, STEPS + 1):
        world.step(DT)
        heights[i] = world.transforms(out=rows)[:, 1]

    dynamic = [i for i, body in enumerate(world.bodies) if body.type == qorvath.DYNAMIC]
    time = np.arange(STEPS + 1) * DT
    fig, ax = plt.subplots(figsize=(8, 5))
    ax.plot(time, heights[:, dynamic], linewidth=0.8)
    ax.set_xlabel("time (s)")
    ax.set_ylabel("height of the box centre (m)")
    ax.set_title(f"{len(dynamic)} boxes of a falling pyramid")
    ax.grid(True, alpha=0.3)
    fig.tight_layout()
    fig.savefig(output, dpi=100)
    awake = sum(world.bodies[i].awake for i in dynamic)
    print(f"saved {output}: {len(dynamic)} boxes, lowest {heights[-1, dynamic].min():.3f} m, {awake} still awake")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "falling_pyramid.png")
