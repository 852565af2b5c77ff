"""Batched stepping: the same bits as each world stepped alone, one array in and one out, input refused intact."""

import numpy as np
import pytest

import qorvath
from conftest import DT, add_box, add_ground

# The reader's notes on the documents these tests read back are expected.
pytestmark = pytest.mark.filterwarnings("ignore::qorvath.SerializerWarning")

# Scenes with contacts, joints, a chain and the scenes' own contact listeners (conveyor, one-sided platform).
SCENES = ["pyramid", "bridge", "car", "dominos", "conveyor-belts", "one-sided-platform", "web"]
STEPS = 90


def json_world():
    """A small world, written and read back, so the batch meets a world the serializer built."""
    world = qorvath.World(gravity=(0, -10))
    add_ground(world)
    for i in range(6):
        add_box(world, (0.3 * i, 0.6 + 1.1 * i), angle=0.1 * i)
    return qorvath.World.from_json(world.to_json())


def fresh_worlds():
    return [qorvath.scenes.create(name) for name in SCENES] + [json_world()]


def alone(world, steps=STEPS):
    for _ in range(steps):
        world.step(DT, 8, 3)
    return world.hash()


@pytest.fixture(scope="module")
def alone_hashes():
    return [alone(world) for world in fresh_worlds()]


@pytest.mark.parametrize("threads", [0, 1, 2, 4])
def test_a_batch_steps_every_world_to_the_bits_it_reaches_alone(alone_hashes, threads):
    batch = qorvath.Batch(fresh_worlds(), threads=threads)
    batch.step(STEPS, DT, 8, 3)
    assert batch.hashes() == alone_hashes
    assert [world.hash() for world in batch.worlds] == alone_hashes


def test_steps_split_over_calls_give_the_bits_of_one_call(alone_hashes):
    batch = qorvath.Batch(fresh_worlds(), threads=4)
    for _ in range(STEPS // 10):
        batch.step(10, DT)
    assert batch.hashes() == alone_hashes


@pytest.mark.parametrize("threads", [3, 8])
def test_many_small_worlds_one_step_per_call_each_reach_their_own_bits(threads):
    # Enough worlds that the workers claim several at a time, and a count that leaves a partial claim at the end.
    def world(i):
        w = cart_and_pole()
        w.bodies[2].angular_velocity = 0.01 * i
        return w

    count = 8 * threads * 2 + 5
    alone_worlds = [world(i) for i in range(count)]
    expected = [alone(w, 12) for w in alone_worlds]
    batch = qorvath.Batch([world(i) for i in range(count)], bodies=[2], threads=threads)
    for _ in range(12):
        observed = batch.step(1, DT)
    assert batch.hashes() == expected
    assert len(set(expected)) == count
    assert observed[:, 0, 2].tolist() == [w.bodies[2].angle for w in alone_worlds]


def test_a_world_stepped_by_turns_by_a_batch_and_by_itself_reaches_the_bits_of_stepping_alone(alone_hashes):
    # The batch steps unprofiled and hands the world back as it found it; neither changes a result.
    worlds = fresh_worlds()
    batch = qorvath.Batch(worlds, threads=2)
    for turn in range(STEPS // 10):
        if turn % 2:
            for world in worlds:
                alone(world, 10)
        else:
            batch.step(10, DT)
    assert [world.hash() for world in worlds] == alone_hashes


def test_a_world_with_threads_of_its_own_keeps_them_and_its_bits(alone_hashes):
    worlds = fresh_worlds()
    threaded = qorvath.scenes.create(SCENES[0])
    worlds[0] = threaded
    with_threads = qorvath.World(threads=4)
    assert with_threads.threads == 4
    qorvath.Batch([with_threads], threads=2).step(3)
    assert with_threads.threads == 4
    qorvath.Batch(worlds, threads=4).step(STEPS, DT)
    assert threaded.hash() == alone_hashes[0]


def cart_and_pole():
    """A cart on a prismatic joint with a motor and a pole on a revolute joint: bodies are [ground, cart, pole]."""
    world = qorvath.World(gravity=(0, -9.8))
    world.allow_sleeping = False
    ground = world.create_body(type=qorvath.STATIC)
    cart = add_box(world, (0, 0), 0.25, 0.125, density=8.0)
    pole = add_box(world, (0, 0.5), 0.025, 0.5, density=2.0)
    slider = qorvath.PrismaticJointDef(enable_motor=True, max_motor_force=5.0)
    world.create_joint(slider.initialize(ground, cart, (0, 0), (1, 0)))
    world.create_joint(qorvath.RevoluteJointDef().initialize(cart, pole, (0, 0)))
    return world


ACTIONS = [("force", 1), ("torque", 2), ("velocity", 2), ("angular_velocity", 1), ("motor_speed", 1)]


def act_alone(world, row, steps):
    """What the batch does with one world's action row, through the world's own API."""
    pole, cart = world.bodies[2], world.bodies[1]
    slider = world.joints[1]
    pole.velocity = (float(row[3]), float(row[4]))
    cart.angular_velocity = float(row[5])
    slider.motor_speed = float(row[6])
    for _ in range(steps):
        cart.apply_force((float(row[0]), float(row[1])))
        pole.apply_torque(float(row[2]))
        world.step(DT, 8, 3)


def test_actions_and_observations_match_the_same_calls_on_each_world():
    rng = np.random.default_rng(7)
    count = 5
    batch = qorvath.Batch([cart_and_pole() for _ in range(count)], bodies=[1, 2], actions=ACTIONS, threads=2)
    assert batch.action_shape == (count, 7)
    assert batch.observation_shape == (count, 2, 6)
    assert batch.fields == ("x", "y", "angle", "vx", "vy", "angular_velocity")
    singles = [cart_and_pole() for _ in range(count)]
    for _ in range(4):
        rows = rng.uniform(-2, 2, size=(count, 7)).astype(np.float32)
        observed = batch.step(5, actions=rows)
        for world, row in zip(singles, rows):
            act_alone(world, row, 5)
    assert batch.hashes() == [world.hash() for world in singles]
    for w, world in enumerate(singles):
        cart, pole = world.bodies[1], world.bodies[2]
        for b, body in enumerate((cart, pole)):
            expected = [*body.position, body.angle, *body.velocity, body.angular_velocity]
            assert observed[w, b].tolist() == np.asarray(expected, dtype=np.float32).tolist()


def test_observe_fills_a_given_array_with_chosen_fields_and_float64_actions_are_taken():
    worlds = [cart_and_pole() for _ in range(3)]
    batch = qorvath.Batch(worlds, bodies=[2], fields=["angle", "vx"], actions=[("force", 1)])
    batch.step(2, actions=np.full((3, 2), 0.5))  # float64 rows
    out = np.zeros((3, 1, 2), dtype=np.float32)
    assert batch.observe(out=out) is out
    assert out[:, 0, 0].tolist() == [np.float32(world.bodies[2].angle) for world in worlds]
    assert out[:, 0, 1].tolist() == [np.float32(world.bodies[2].velocity[0]) for world in worlds]
    unaligned = np.frombuffer(bytearray(3 * 2 * 4 + 1), dtype=np.float32, offset=1, count=6).reshape(3, 1, 2)
    assert batch.observe(out=unaligned).tolist() == out.tolist()


BAD_STEPS = [
    ("ints for actions", dict(actions=np.zeros((3, 2), dtype=np.int32)), TypeError),
    ("a list for actions", dict(actions=[[0.0, 0.0]] * 3), TypeError),
    ("too few worlds of actions", dict(actions=np.zeros((2, 2), dtype=np.float32)), ValueError),
    ("too many columns", dict(actions=np.zeros((3, 3), dtype=np.float32)), ValueError),
    ("a NaN action", dict(actions=np.array([[0, 0], [np.nan, 0], [0, 0]], dtype=np.float32)), ValueError),
    ("out of float64", dict(out=np.zeros((3, 1, 6))), TypeError),
    ("out of the wrong shape", dict(out=np.zeros((3, 6), dtype=np.float32)), ValueError),
    ("negative steps", dict(steps=-1), ValueError),
    ("a NaN dt", dict(dt=float("nan")), ValueError),
    ("negative iterations", dict(velocity_iterations=-1), ValueError),
]


@pytest.mark.parametrize("case, arguments, error", BAD_STEPS, ids=[c[0] for c in BAD_STEPS])
def test_bad_step_input_raises_before_any_world_changes(case, arguments, error):
    worlds = [cart_and_pole() for _ in range(3)]
    worlds[0].bodies[2].velocity = (1.0, 0.0)
    batch = qorvath.Batch(worlds, bodies=[2], actions=[("force", 1)], threads=2)
    before = batch.hashes()
    step: dict = {"steps": 3, **arguments}
    with pytest.raises(error):
        batch.step(**step)
    assert batch.hashes() == before


def test_a_read_only_out_is_refused():
    batch = qorvath.Batch([cart_and_pole()], bodies=[2])
    out = np.zeros((1, 1, 6), dtype=np.float32)
    out.setflags(write=False)
    before = batch.hashes()
    with pytest.raises(ValueError, match="writeable"):
        batch.step(1, out=out)
    assert batch.hashes() == before


BAD_BATCHES = [
    ("an unknown field", dict(fields=["mass"]), ValueError),
    ("an unknown action", dict(actions=[("push", 0)]), ValueError),
    ("a body index past the end", dict(bodies=[3]), IndexError),
    ("a negative body index", dict(bodies=[-1]), IndexError),
    ("a joint index past the end", dict(actions=[("motor_speed", 2)]), IndexError),
    ("threads beyond 64", dict(threads=65), ValueError),
    ("a string of fields", dict(fields="position"), TypeError),
]


@pytest.mark.parametrize("case, arguments, error", BAD_BATCHES, ids=[c[0] for c in BAD_BATCHES])
def test_a_batch_that_cannot_be_built_says_why(case, arguments, error):
    with pytest.raises(error):
        qorvath.Batch([cart_and_pole()], **arguments)


def test_motor_speed_needs_a_joint_with_a_motor():
    world = cart_and_pole()
    world.create_joint(qorvath.DistanceJointDef().initialize(world.bodies[2], world.bodies[1], (0, 1), (0, 0)))
    with pytest.raises(ValueError, match="revolute, prismatic or wheel"):
        qorvath.Batch([world], actions=[("motor_speed", 0)])


def test_a_world_twice_is_refused():
    world = cart_and_pole()
    with pytest.raises(ValueError, match="twice"):
        qorvath.Batch([world, world])
    batch = qorvath.Batch([world, cart_and_pole()])
    with pytest.raises(ValueError, match="already"):
        batch.replace(1, world)


def test_a_world_with_a_python_listener_is_refused_and_no_world_moves():
    class Listener:
        def begin(self, contact):
            pass

    worlds = [cart_and_pole(), cart_and_pole()]
    batch = qorvath.Batch(worlds)
    before = batch.hashes()
    worlds[1].contact_listener = Listener()
    with pytest.raises(ValueError, match="Python contact listener"):
        batch.step(5)
    assert batch.hashes() == before
    worlds[1].contact_listener = None
    batch.step(5)
    assert batch.hashes() != before


def test_a_destroyed_observed_body_raises_destroyed_error():
    worlds = [cart_and_pole(), cart_and_pole()]
    batch = qorvath.Batch(worlds, bodies=[2])
    worlds[1].destroy_body(worlds[1].bodies[2])
    before = worlds[0].hash()
    with pytest.raises(qorvath.DestroyedError):
        batch.step(3)
    assert worlds[0].hash() == before


def test_replace_puts_a_new_world_in_a_slot():
    batch = qorvath.Batch([cart_and_pole(), cart_and_pole()], bodies=[2])
    batch.step(30, actions=None)
    replacement = cart_and_pole()
    batch.replace(0, replacement)
    assert batch.worlds[0].hash() == replacement.hash()
    assert batch.observe()[0, 0].tolist() == [0.0, 0.5, 0.0, 0.0, 0.0, 0.0]
    with pytest.raises(IndexError):
        batch.replace(2, cart_and_pole())


def test_after_replace_the_new_world_is_stepped_and_pushed_and_the_old_one_is_left_alone():
    # The batch keeps its worlds' engine objects between calls: a replaced slot must reach the new ones (the push
    # beats the slider motor's 5 N).
    old, other, replacement, twin = cart_and_pole(), cart_and_pole(), cart_and_pole(), cart_and_pole()
    batch = qorvath.Batch([old, other], bodies=[1], actions=[("force", 1)], threads=2)
    batch.step(5)
    batch.replace(0, replacement)
    old_hash = old.hash()
    push = np.array([[20.0, 0.0], [0.0, 0.0]], dtype=np.float32)
    observed = batch.step(20, DT, actions=push)
    for _ in range(20):
        twin.bodies[1].apply_force((20.0, 0.0))
        twin.step(DT, 8, 3)
    assert old.hash() == old_hash
    assert replacement.hash() == twin.hash()
    assert observed[0, 0, 0] == np.float32(twin.bodies[1].position[0]) > 0.0
