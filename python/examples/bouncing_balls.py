#!/usr/bin/env python3
"""Balls of different bounciness drop into a box; a contact listener counts each ball's bounces and the hardest
hit, and the last frame is drawn with qorvath.draw, contact points included, into a PNG.

    PYTHONPATH=build/python /usr/bin/python3 python/examples/bouncing_balls.py [output.png]
"""

import sys

import matplotlib

matplotlib.use("Agg")  # no display needed
import matplotlib.pyplot as plt  # noqa: E402

import qorvath  # noqa: E402
import qorvath.draw  # noqa: E402

STEPS = 300
DT = 1.0 / 60.0
RESTITUTIONS = [0.0, 0.25, 0.5, 0.75, 0.9]


class BounceCounter(qorvath.draw.ContactPoints):
    """Counts the contacts each ball begins (its bounces) and keeps the largest normal impulse of any hit."""

    def __init__(self):
        super().__init__()
        self.bounces = {}
        self.hardest = 0.0

    def begin(self, contact):
        for fixture in (contact.fixture_a, contact.fixture_b):
            name = fixture.body.user_data
            if name is not None:
                self.bounces[name] = self.bounces.get(name, 0) + 1

    def post_solve(self, contact, impulse):
        super().post_solve(contact, impulse)
        self.hardest = max([self.hardest, *impulse.normal_impulses])


def build(world):
    """An open box of three edges, and one ball per restitution lifted 6 m above its floor."""
    walls = world.create_body(type=qorvath.STATIC)
    walls.create_chain([(-6, 10), (-6, 0), (6, 0), (6, 10)])
    balls = []
    for i, restitution in enumerate(RESTITUTIONS):
        ball = world.create_body(position=(-4 + 2 * i, 6))
        ball.create_circle(0.4, density=1.0, friction=0.3, restitution=restitution)
        ball.user_data = f"e={restitution}"
        balls.append(ball)
    return balls


def main(output):
    world = qorvath.World(gravity=(0, -10))
    balls = build(world)
    counter = BounceCounter()
    world.contact_listener = counter
    for _ in range(STEPS):
        counter.clear()
        world.step(DT)
    fig, ax = plt.subplots(figsize=(6, 5))
    qorvath.draw.draw(world, ax, contacts=counter.points)
    ax.set_title("bouncing balls after %.0f s" % (STEPS * DT))
    fig.savefig(output, dpi=80)
    plt.close(fig)
    for ball in balls:
        print(f"{ball.user_data}: {counter.bounces.get(ball.user_data, 0)} bounces, at rest {not ball.awake}")
    print(f"saved {output}: hardest hit {counter.hardest:.2f} N s")
    return counter


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "bouncing_balls.png")
