"""Physical facts and bit-exact agreement with the C++ engine tests."""

import math

import qorvath
from conftest import DT, add_box, add_circle, add_ground, step


def test_a_box_dropped_on_the_ground_comes_to_rest_on_it(world):
    add_ground(world)
    box = add_box(world, (0, 4), 0.5, 0.5)
    step(world, 300)
    x, y = box.position
    # Rests on the ground with its half height (plus the polygon skin), upright, and asleep.
    assert abs(y - 0.5) < 0.02
    assert abs(x) < 1e-3
    assert abs(box.angle) < 1e-3
    assert box.awake is False
    assert math.hypot(*box.velocity) == 0.0


def test_a_pendulum_swings_with_the_period_of_a_physical_pendulum(world):
    pivot = world.create_body(type=qorvath.STATIC, position=(0, 10))
    length, radius, density = 2.0, 0.1, 1.0
    bob = add_circle(world, (length * math.sin(0.1), 10 - length * math.cos(0.1)), radius, density=density)
    world.create_joint(qorvath.RevoluteJointDef().initialize(pivot, bob, (0, 10)))
    # Small amplitude: T = 2 pi sqrt(I_pivot / (m g L)) with I_pivot = m (r^2 / 2 + L^2) for a disc.
    expected = 2 * math.pi * math.sqrt((radius**2 / 2 + length**2) / (10 * length))

    crossings = []
    previous_x = bob.position[0]
    for i in range(1, 1200):
        step(world)
        x = bob.position[0]
        if previous_x > 0 >= x:
            # Linear interpolation of the time the bob passes under the pivot going left.
            crossings.append((i - 1 + previous_x / (previous_x - x)) * DT)
        previous_x = x
    assert len(crossings) >= 5
    periods = [b - a for a, b in zip(crossings, crossings[1:])]
    measured = sum(periods) / len(periods)
    assert abs(measured - expected) / expected < 0.01


def test_a_ball_keeps_its_energy_in_free_fall(world):
    ball = add_circle(world, (0, 100), 0.5)
    ball.velocity = (3, 0)
    energy0 = 0.5 * 9.0 + 10 * 100
    step(world, 120)
    vx, vy = ball.velocity
    energy = 0.5 * (vx * vx + vy * vy) + 10 * ball.position[1]
    # Symplectic Euler drifts by g^2 dt t / 2 per unit mass at most.
    assert abs(energy - energy0) < 0.5 * 100 * DT * 2 + 1e-3


def build_standard_world(world):
    """The C++ determinism test's standard world, created in the same order."""
    add_ground(world, 40.0, 0.0)
    x, delta_x, delta_y = [-7.0, 0.75], (0.5625, 1.25), (1.125, 0.0)
    for i in range(10):
        y = list(x)
        for _ in range(i, 10):
            add_box(world, tuple(y), 0.5, 0.5, density=5.0, friction=0.2)
            y[0] += delta_y[0]
            y[1] += delta_y[1]
        x[0] += delta_x[0]
        x[1] += delta_x[1]
    add_box(world, (6.5, 3.0), 0.25, 3.0, type=qorvath.STATIC)
    add_box(world, (11.0, 3.0), 0.25, 3.0, type=qorvath.STATIC)
    for i in range(12):
        # Single-precision sums, as the C++ test computes them.
        add_circle(world, (f32(8.0 + f32(f32(0.3) * (i % 3))), f32(2.0 + f32(f32(1.1) * i))), 0.5, density=1.0,
                   restitution=0.2)
    anchor = world.create_body(type=qorvath.STATIC, position=(-15.0, 12.0))
    previous = anchor
    for i in range(8):
        link = add_box(world, (f32(-14.5 + f32(1.0 * i)), 12.0), 0.5, 0.125, density=20.0, friction=0.2)
        world.create_joint(qorvath.RevoluteJointDef().initialize(previous, link, (f32(-15.0 + f32(1.0 * i)), 12.0)))
        previous = link
    bullet = add_circle(world, (-30.0, 3.0), 0.25, density=5.0)
    bullet.bullet = True
    bullet.velocity = (150.0, 0.0)


def f32(value):
    import numpy

    return float(numpy.float32(value))


def test_the_standard_world_hashes_as_in_the_cpp_determinism_test(world):
    build_standard_world(world)
    step(world, 600)
    # The value the engine's own determinism test expects after 600 steps.
    assert world.hash() == 0xCA2998FEB06AB6DC
