"""The nearest-point query and the query by shape."""

import math

import pytest

import qorvath
from qorvath import Shape

SKIN = 0.01  # the engine's polygon radius, the skin around every shape but circles


@pytest.fixture
def scene(world):
    """A circle at (0, 0) radius 1, a 1 x 1 box (half extents 0.5) at (5, 0), a ground edge along y = -3, a sensor
    circle at (0, 5)."""
    world.gravity = (0, 0)
    ball = world.create_body(position=(0, 0))
    ball.create_circle(1.0)
    box = world.create_body(position=(5, 0))
    box.create_box(0.5, 0.5)
    ground = world.create_body(type=qorvath.STATIC)
    ground.create_edge((-10, -3), (10, -3))
    probe = world.create_body(position=(0, 5))
    probe.create_circle(0.5, sensor=True)
    return world, {"ball": ball, "box": box, "ground": ground, "probe": probe}


# point, max distance -> the body found (or None), the nearest point and the distance.
NEAREST = [
    ("outside the circle", (-3, 0), 5.0, "ball", (-1, 0), 2.0),
    ("inside the circle", (0.25, 0), 1.0, "ball", None, 0.0),
    ("beside the box", (5, 2), 2.0, "box", (5, 0.5 + SKIN), 1.5 - SKIN),
    ("past the box's corner", (6.5, 1.5), 3.0, "box", (5.5 + SKIN / math.sqrt(2), 0.5 + SKIN / math.sqrt(2)),
     math.sqrt(2) - SKIN),
    ("above the ground", (-8, -2), 1.5, "ground", (-8, -3 + SKIN), 1 - SKIN),
    ("a sensor too", (0, 6), 1.0, "probe", (0, 5.5), 0.5),
    ("too far", (-3, 0), 1.9, None, None, None),
    ("nothing near", (20, 20), 3.0, None, None, None),
]


@pytest.mark.parametrize("point, max_distance, body, nearest, distance", [n[1:] for n in NEAREST],
                         ids=[n[0] for n in NEAREST])
def test_point_query_nearest(scene, point, max_distance, body, nearest, distance):
    world, bodies = scene
    found = world.point_query_nearest(point, max_distance)
    if body is None:
        assert found is None
        return
    fixture, at, how_far = found
    assert fixture.body == bodies[body]
    assert how_far == pytest.approx(distance, abs=1e-4)
    if nearest is not None:
        assert at == pytest.approx(nearest, abs=1e-4)
    # The distance is the one to the point given back.
    assert math.dist(at, point) == pytest.approx(how_far, abs=1e-4) or how_far == 0.0


def test_point_query_nearest_picks_the_closest_and_can_leave_sensors_out(scene):
    world, bodies = scene
    # Between them: the circle's outline is 1.5 away, the box's skin 1.99; a little further right, the box wins.
    fixture, _, distance = world.point_query_nearest((2.5, 0), 10.0)
    assert fixture.body == bodies["ball"] and distance == pytest.approx(1.5, abs=1e-4)
    fixture, _, _ = world.point_query_nearest((3.25, 0), 10.0)
    assert fixture.body == bodies["box"]
    assert world.point_query_nearest((0, 6), 1.0, sensors=False) is None


# shape, position, angle -> the bodies whose fixtures it overlaps.
SHAPE_QUERIES = [
    ("small circle in the ball", Shape.circle(0.1), (0.5, 0), 0.0, {"ball"}),
    ("circle between ball and box", Shape.circle(0.5), (2.5, 0), 0.0, set()),
    ("long box across both", Shape.box(3.0, 0.1), (2.5, 0), 0.0, {"ball", "box"}),
    ("the same box turned upright", Shape.box(3.0, 0.1), (2.5, 0), math.pi / 2, {"ground"}),
    ("segment down to the ground", Shape.edge((0, 0), (0, -4)), (8, 0), 0.0, {"ground"}),
    ("triangle over the box", Shape.polygon([(0, 0), (1, 0), (0, 1)]), (5.2, 0.2), 0.0, {"box"}),
    ("sensor counts", Shape.circle(0.2), (0, 5.4), 0.0, {"probe"}),
    ("a box placed off-centre", Shape.box(0.2, 0.2, center=(5, 0)), (0, 0), 0.0, {"box"}),
]


@pytest.mark.parametrize("shape, position, angle, expected", [q[1:] for q in SHAPE_QUERIES],
                         ids=[q[0] for q in SHAPE_QUERIES])
def test_shape_query(scene, shape, position, angle, expected):
    world, bodies = scene
    found = world.shape_query(shape, position, angle)
    assert {name for name, body in bodies.items() if any(f.body == body for f in found)} == expected
    assert len(found) == len(expected)


def test_a_fixtures_own_shape_queries_what_it_touches(scene):
    world, bodies = scene
    box_shape = bodies["box"].fixtures[0].shape
    assert {f.body for f in world.shape_query(box_shape, (4.5, 0))} == {bodies["box"]}
    assert {f.body for f in world.shape_query(box_shape, (1.2, 0))} == {bodies["ball"]}


@pytest.mark.parametrize("call, error", [
    (lambda w: w.point_query_nearest((math.nan, 0), 1.0), ValueError),
    (lambda w: w.point_query_nearest((0, 0), -1.0), ValueError),
    (lambda w: w.point_query_nearest((0, 0), math.inf), ValueError),
    (lambda w: w.shape_query(Shape.circle(1.0), (math.inf, 0)), ValueError),
    (lambda w: w.shape_query("circle"), TypeError),
    (lambda w: w.shape_query(w.bodies[0].create_chain([(0, 0), (1, 0)]).shape), ValueError),
    (lambda w: Shape.circle(-1.0), ValueError),
    (lambda w: Shape.box(1.0, math.nan), ValueError),
    (lambda w: Shape.polygon([(0, 0), (1, 0)]), ValueError),
    (lambda w: Shape.edge((1, 1), (1, 1)), ValueError),
])
def test_bad_queries_raise(scene, call, error):
    world, _ = scene
    with pytest.raises(error):
        call(world)
