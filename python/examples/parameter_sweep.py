#!/usr/bin/env python3
"""A parameter sweep: the same box slides down a 30 degree slope once per friction coefficient, one world each; the
distance it slides in two seconds is set beside the closed form g (sin a - mu cos a) t^2 / 2 (zero once mu holds it,
at mu >= tan 30 degrees = 0.577) and plotted into a PNG.

    PYTHONPATH=build/python /usr/bin/python3 python/examples/parameter_sweep.py [output.png]
"""

import math
import sys

import matplotlib

matplotlib.use("Agg")  # no display needed
import matplotlib.pyplot as plt  # noqa: E402

import qorvath  # noqa: E402

SLOPE = math.radians(30.0)
GRAVITY = 10.0
SECONDS = 2.0
DT = 1.0 / 60.0
FRICTIONS = [0.0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8]


def slide(friction):
    """How far (m) a box starting at rest slides down the slope in SECONDS, with this friction on both surfaces."""
    world = qorvath.World(gravity=(0, -GRAVITY))
    ground = world.create_body(type=qorvath.STATIC, angle=SLOPE)
    ground.create_box(40.0, 0.5, friction=friction)
    down = qorvath.Vec2(math.cos(SLOPE), math.sin(SLOPE))
    up = qorvath.Vec2(-math.sin(SLOPE), math.cos(SLOPE))
    # Resting on the slope's surface, well up its length.
    start = 10.0 * down + (0.5 + 0.25) * up
    box = world.create_body(position=start, angle=SLOPE)
    box.create_box(0.25, 0.25, friction=friction)
    for _ in range(round(SECONDS / DT)):
        world.step(DT)
    return -(box.position - start).dot(down)


def closed_form(friction):
    acceleration = GRAVITY * (math.sin(SLOPE) - friction * math.cos(SLOPE))
    return max(acceleration, 0.0) * SECONDS ** 2 / 2.0


def main(output):
    results = [(mu, slide(mu), closed_form(mu)) for mu in FRICTIONS]
    fig, ax = plt.subplots(figsize=(6, 4))
    ax.plot([r[0] for r in results], [r[1] for r in results], "o", label="Qorvath")
    ax.plot([r[0] for r in results], [r[2] for r in results], "-", label="closed form")
    ax.set_xlabel("friction coefficient")
    ax.set_ylabel(f"distance slid in {SECONDS:g} s (m)")
    ax.legend()
    fig.tight_layout()
    fig.savefig(output, dpi=80)
    plt.close(fig)
    for mu, simulated, expected in results:
        print(f"friction {mu:.1f}: slid {simulated:6.3f} m, closed form {expected:6.3f} m")
    print(f"saved {output}")
    return results


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "parameter_sweep.png")
