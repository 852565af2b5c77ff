"""qorvath.draw puts a world into a matplotlib axes (Agg backend: no display)."""

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402
import pytest  # noqa: E402
from matplotlib.collections import LineCollection, PatchCollection, PathCollection  # noqa: E402

import qorvath  # noqa: E402
import qorvath.draw  # noqa: E402


@pytest.fixture
def axes():
    fig, ax = plt.subplots()
    yield ax
    plt.close(fig)


def every_shape(world):
    ground = world.create_body(type=qorvath.STATIC)
    ground.create_edge((-5, 0), (5, 0))
    ground.create_chain([(-5, 0), (-5, 3), (-4, 4)])
    ball = world.create_body(position=(1, 2), angle=np.pi / 2)
    ball.create_circle(0.5)
    box = world.create_body(position=(-1, 1))
    box.create_box(0.5, 0.25)
    box.create_polygon([(0, 0.5), (0.5, 1), (-0.5, 1)], sensor=True)
    world.create_joint(qorvath.DistanceJointDef().initialize(ball, box, (1, 2), (-1, 1)))
    return ball, box


def drawn(segments, expected):
    return any(len(s) == len(expected) and np.allclose(s, expected, atol=1e-6) for s in segments)


def collections(ax, kind):
    return [c for c in ax.collections if isinstance(c, kind)]


def test_every_fixture_and_joint_is_drawn_where_the_body_puts_it(world, axes):
    ball, box = every_shape(world)
    assert qorvath.draw.draw(world, axes) is axes
    (patches,) = collections(axes, PatchCollection)
    (lines,) = collections(axes, LineCollection)
    # The circle and the two polygons are patches; the edge, the chain, the circle's radius line and the joint lines.
    assert len(patches.get_paths()) == 3
    segments = lines.get_segments()
    assert len(segments) == 4
    assert drawn(segments, [[-5, 0], [5, 0]]) and drawn(segments, [[-5, 0], [-5, 3], [-4, 4]])
    # The ball turned a quarter: its radius line points up from its centre.
    assert drawn(segments, [[1, 2], [1, 2.5]])
    assert drawn(segments, [[1, 2], [-1, 1]])
    # The sensor is left unfilled, the others take their body's colour.
    faces = patches.get_facecolors()
    assert sum(face[3] == 0 for face in faces) == 1
    assert axes.get_aspect() == 1.0
    axes.figure.canvas.draw()


def test_joints_can_be_left_out_and_contacts_added(world, axes):
    every_shape(world)
    recorder = qorvath.draw.ContactPoints()
    world.contact_listener = recorder
    for _ in range(30):
        recorder.clear()
        world.step(1 / 60)
    assert recorder.points
    qorvath.draw.draw(world, axes, joints=False, contacts=recorder.points, colors={"dynamic": "red"})
    (lines,) = collections(axes, LineCollection)
    assert len(lines.get_segments()) == 3
    (dots,) = collections(axes, PathCollection)
    assert len(dots.get_offsets()) == len(recorder.points)


def test_an_empty_world_draws_nothing_and_does_not_fail(axes):
    qorvath.draw.draw(qorvath.World(), axes)
    assert not axes.collections
