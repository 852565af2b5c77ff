"""World snapshots: bytes out, restore in place, a new world from bytes, and pickle and copy of a World."""

import copy
import pickle
import threading

import pytest

import qorvath
from conftest import add_box, add_circle, add_ground, step


def build(world):
    """A pile on a ground with a hinge: contacts with warm-starting impulses and a joint with its own."""
    ground = add_ground(world)
    boxes = [add_box(world, (0.3 * (i % 3), 0.5 + 1.05 * i), angle=0.05 * i) for i in range(6)]
    ball = add_circle(world, (2.0, 4.0), 0.4)
    world.create_joint(qorvath.RevoluteJointDef().initialize(ground, ball, (2.0, 5.0)))
    return ground, boxes, ball


def hashes(world, steps):
    out = []
    for _ in range(steps):
        step(world)
        out.append(world.hash())
    return out


def test_restore_in_place_rewinds_bit_for_bit_and_every_handle_keeps_working(world):
    ground, boxes, ball = build(world)
    ball.user_data = "the ball"
    step(world, 40)
    data = world.snapshot()
    assert isinstance(data, bytes)
    position = boxes[-1].position
    expected = hashes(world, 60)

    heard = []

    class Listener:
        def begin(self, contact):
            heard.append("begin")

    world.contact_listener = listener = Listener()
    world.restore(data)
    assert heard == [], "a restore is no contact event"
    assert world.snapshot() == data
    assert boxes[-1].alive and boxes[-1].position == position
    assert ball.user_data == "the ball" and world.contact_listener is listener
    assert hashes(world, 60) == expected


def test_a_new_world_from_a_snapshot_continues_bit_for_bit(world):
    build(world)
    step(world, 25)
    made = qorvath.World.from_snapshot(world.snapshot())
    assert made.snapshot() == world.snapshot()
    assert made.bodies[0].user_data is None
    assert hashes(made, 60) == hashes(world, 60)


@pytest.mark.parametrize("duplicate", [
    pytest.param(lambda w: pickle.loads(pickle.dumps(w)), id="pickle"),
    pytest.param(copy.copy, id="copy"),
    pytest.param(copy.deepcopy, id="deepcopy"),
])
def test_pickle_copy_and_deepcopy_continue_bit_for_bit_with_their_user_data(duplicate):
    world = qorvath.World(gravity=(0, -10), solver="wide", threads=2)
    _, boxes, ball = build(world)
    boxes[0].user_data = {"name": "bottom"}
    ball.fixtures[0].user_data = ["ball fixture"]
    world.joints[0].user_data = 7
    step(world, 30)

    twin = duplicate(world)
    assert twin.solver == "wide" and twin.threads == 2
    # The twin's bodies come in the same order as the original's.
    assert twin.bodies[world.bodies.index(boxes[0])].user_data == {"name": "bottom"}
    assert twin.bodies[world.bodies.index(ball)].fixtures[0].user_data == ["ball fixture"]
    assert twin.joints[0].user_data == 7
    bottom = twin.bodies[world.bodies.index(boxes[0])]
    if duplicate is copy.copy:
        assert bottom.user_data is boxes[0].user_data
    else:
        assert bottom.user_data is not boxes[0].user_data
    assert hashes(twin, 60) == hashes(world, 60)


def test_user_data_that_cannot_be_pickled_stops_the_pickle(world):
    build(world)
    world.bodies[0].user_data = threading.Lock()
    with pytest.raises(TypeError):
        pickle.dumps(world)


def test_a_restore_that_cannot_apply_says_why_and_changes_nothing(world):
    build(world)
    step(world, 10)
    data = world.snapshot()
    other = qorvath.World.from_snapshot(data)
    add_circle(other, (5.0, 5.0), 0.3)
    step(other, 5)
    before = other.snapshot()
    with pytest.raises(ValueError, match="bodies"):
        other.restore(data)
    assert other.snapshot() == before

    for damaged, words in [(data[: len(data) // 2], "cut short"), (b"{}", "magic"),
                           (data[:40] + bytes([data[40] ^ 1]) + data[41:], "checksum")]:
        with pytest.raises(ValueError, match=words):
            world.restore(damaged)
        with pytest.raises(ValueError, match=words):
            qorvath.World.from_snapshot(damaged)
    assert world.snapshot() == data
