"""World and body properties and bad input to them."""

import math

import pytest

import qorvath
from conftest import add_box, add_ground, step


def test_world_properties_read_back():
    world = qorvath.World(gravity=(1, -5))
    assert world.gravity == (1.0, -5.0)
    for flag in ["allow_sleeping", "warm_starting", "continuous_physics", "auto_clear_forces"]:
        assert getattr(world, flag) is True
        setattr(world, flag, False)
        assert getattr(world, flag) is False
    assert world.sub_stepping is False and world.locked is False
    assert (world.body_count, world.joint_count, world.contact_count) == (0, 0, 0)
    assert qorvath.World().gravity == (0.0, -10.0)


def test_body_properties_read_back_and_apply(world):
    body = world.create_body(position=(1, 2), angle=0.5, velocity=(3, 4), angular_velocity=0.25, linear_damping=0.1,
                             gravity_scale=0.0, fixed_rotation=True, user_data="tag")
    body.create_box(0.5, 0.5)
    assert body.type == qorvath.DYNAMIC and body.type == qorvath.BodyType.DYNAMIC
    assert (body.position, body.angle, body.velocity, body.angular_velocity) == ((1, 2), 0.5, (3, 4), 0.25)
    assert body.linear_damping == pytest.approx(0.1) and body.gravity_scale == 0.0 and body.fixed_rotation
    assert body.user_data == "tag" and body.world.body_count == 1
    body.position = (5, 6)
    body.angle = 1.0
    assert body.position == (5, 6) and body.angle == 1.0
    body.awake = False
    assert body.awake is False and body.velocity == (0, 0)
    body.type = qorvath.STATIC
    assert body.type == qorvath.STATIC and body.mass == 0.0


def test_an_impulse_changes_the_velocity_by_impulse_over_mass(world):
    world.gravity = (0, 0)
    body = add_box(world, (0, 0), 1.0, 1.0, density=0.5)  # 2 kg
    body.apply_impulse((4, 0))
    assert body.velocity == pytest.approx((2, 0))
    body.apply_force((0, 120))
    step(world, 1)
    assert body.velocity[1] == pytest.approx(120 / 2 / 60)
    assert body.world_point((1, 0)) == pytest.approx((body.position[0] + 1, body.position[1]))


@pytest.mark.parametrize(
    "action",
    [
        lambda w, b: w.create_body(position=(math.nan, 0)),
        lambda w, b: w.create_body(angle=math.inf),
        lambda w, b: setattr(b, "position", (0, math.inf)),
        lambda w, b: setattr(b, "velocity", (math.nan, 0)),
        lambda w, b: setattr(b, "angular_velocity", math.nan),
        lambda w, b: b.apply_force((math.nan, 0)),
        lambda w, b: setattr(w, "gravity", (0, math.nan)),
        lambda w, b: w.step(math.nan),
        lambda w, b: w.step(-1.0),
        lambda w, b: w.step(1 / 60, -1, 3),
        lambda w, b: w.query_aabb((1, 1), (0, 0)),
        lambda w, b: w.ray_cast((1, 1), (1, 1)),
        lambda w, b: qorvath.World(gravity=(math.inf, 0)),
    ],
)
def test_non_finite_or_impossible_input_is_refused_and_no_nan_enters(world, action):
    body = add_box(world, (0, 0))
    with pytest.raises(ValueError):
        action(world, body)
    step(world, 10)
    assert all(math.isfinite(v) for v in (*body.position, body.angle, *body.velocity))


def test_vectors_are_any_two_numbers_and_nothing_else(world):
    import numpy as np

    body = world.create_body(position=np.array([1.5, 2.5]))
    assert body.position == (1.5, 2.5)
    body.velocity = [1, 2]
    assert body.velocity == (1, 2)
    for bad in [(1, 2, 3), "xy", 5]:
        with pytest.raises(TypeError):
            body.position = bad


def _pyramid_hash(**kwargs):
    world = qorvath.World(**kwargs)
    add_ground(world)
    for row in range(8):
        for i in range(8 - row):
            add_box(world, (i * 1.05 + row * 0.525, 0.5 + row))
    step(world, 120)
    return world.hash()


def test_the_wide_solver_is_chosen_at_creation_or_later_and_repeats_itself():
    assert qorvath.World().solver == "sequential"
    world = qorvath.World(solver="wide")
    assert world.solver == "wide"
    world.solver = "sequential"
    assert world.solver == "sequential"
    assert _pyramid_hash(solver="wide") == _pyramid_hash(solver="wide")
    assert _pyramid_hash(solver="wide") != _pyramid_hash()
    assert _pyramid_hash(solver="sequential") == _pyramid_hash()


@pytest.mark.parametrize("name", ["fast", "Wide", ""])
def test_an_unknown_solver_is_refused(name):
    with pytest.raises(ValueError, match="solver must be 'sequential' or 'wide'"):
        qorvath.World(solver=name)
    world = qorvath.World()
    with pytest.raises(ValueError, match="solver must be"):
        world.solver = name
    assert world.solver == "sequential"


def _grid_hash(threads, listener=None):
    world = qorvath.World(threads=threads)
    assert world.threads == threads
    if listener is not None:
        world.contact_listener = listener
    add_ground(world, half_width=60)
    for column in range(30):
        for row in range(10):
            add_box(world, (-40 + 1.5 * column, 0.5 + row))
    step(world, 90)
    return world.hash()


def test_threads_give_the_same_world_bit_for_bit():
    alone = _grid_hash(0)
    for threads in [1, 2, 4]:
        assert _grid_hash(threads) == alone


def test_threads_keep_the_callbacks_and_their_order():
    class Recorder:
        def __init__(self):
            self.events = []

        def begin(self, contact):
            self.events.append(("begin", contact.fixture_a.body.position, contact.fixture_b.body.position))

        def post_solve(self, contact, impulse):
            self.events.append(("post", tuple(impulse.normal_impulses), tuple(impulse.tangent_impulses)))

    alone, pooled = Recorder(), Recorder()
    assert _grid_hash(0, alone) == _grid_hash(4, pooled)
    assert alone.events and alone.events == pooled.events


def test_a_post_solve_that_changes_another_island_gives_the_world_it_gives_without_threads():
    def run(threads):
        world = qorvath.World(threads=threads)
        # Islands are solved in parallel only in a world of some 2000 bodies.
        add_ground(world, half_width=400)
        columns = [[add_box(world, (-315 + 1.5 * column, 0.5 + row)) for row in range(5)] for column in range(420)]
        top_of_first, top_of_last = columns[0][-1], columns[-1][-1]

        class Nudge:
            # Every column is an island of its own: each contact nudges the top box of another column.
            def post_solve(self, contact, impulse):
                below = contact.fixture_a.body.position[0] < 0
                (top_of_last if below else top_of_first).apply_impulse((1e-4, 0.0))

        world.contact_listener = Nudge()
        step(world, 20)
        assert world.threads == threads
        return world.hash()

    alone = run(0)
    for threads in [2, 4]:
        assert run(threads) == alone


@pytest.mark.parametrize("threads", [-1, 65])
def test_threads_out_of_range_raise(threads):
    with pytest.raises(ValueError, match="threads must be a whole number from 0 to 64"):
        qorvath.World(threads=threads)
