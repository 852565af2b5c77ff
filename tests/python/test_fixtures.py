"""Fixtures of every shape, their settings, and refused shapes."""

import math

import pytest

import qorvath
from conftest import add_ground, step

SHAPES = [
    ("circle", lambda b, **m: b.create_circle(0.5, offset=(0.1, 0), **m), math.pi * 0.25),
    ("box", lambda b, **m: b.create_box(0.5, 0.25, center=(0, 0.1), angle=0.3, **m), 0.5),
    ("polygon", lambda b, **m: b.create_polygon([(0, 0), (1, 0), (0, 1)], **m), 0.5),
    ("edge", lambda b, **m: b.create_edge((0, 0), (1, 0), **m), 0.0),
    ("chain", lambda b, **m: b.create_chain([(0, 0), (1, 0), (2, 1)], **m), 0.0),
    ("loop", lambda b, **m: b.create_chain([(0, 0), (1, 0), (1, 1)], loop=True, **m), 0.0),
]


@pytest.mark.parametrize("name, make, area", SHAPES, ids=[s[0] for s in SHAPES])
def test_each_shape_takes_its_material_and_gives_its_mass(world, name, make, area):
    body = world.create_body()
    f = make(body, density=2.0, friction=0.4, restitution=0.25, sensor=True,
             filter=qorvath.Filter(category_bits=2, mask_bits=5, group_index=-3))
    expected = {"box": "polygon", "loop": "chain"}.get(name, name)
    assert f.kind == expected and f.shape == expected and f.body == body and body.fixtures == [f]
    assert f.density == 2.0 and f.friction == pytest.approx(0.4) and f.restitution == 0.25 and f.sensor is True
    assert f.filter == qorvath.Filter(2, 5, -3)
    # Edges and chains have no area; a dynamic body without mass gets one kilogram.
    assert body.mass == pytest.approx(2.0 * area if area else 1.0, rel=1e-5)


SKIN = 0.01  # the engine's polygon radius: the skin of every shape but circles

# A shape as made, and what fixture.shape gives in body coordinates: whatever the body's pose.
SHAPE_VALUES = [
    ("circle", lambda b: b.create_circle(0.5, offset=(0.25, -1)),
     dict(kind="circle", radius=0.5, center=(0.25, -1), vertices=[], segment=None)),
    ("box", lambda b: b.create_box(0.5, 0.25),
     dict(kind="polygon", radius=SKIN, center=None, vertices=[(-0.5, -0.25), (0.5, -0.25), (0.5, 0.25), (-0.5, 0.25)],
          segment=None)),
    ("triangle", lambda b: b.create_polygon([(0, 0), (2, 0), (0, 1)]),
     dict(kind="polygon", radius=SKIN, center=None, vertices={(0, 0), (2, 0), (0, 1)}, segment=None)),
    ("edge", lambda b: b.create_edge((-1, 0.5), (3, 0.5)),
     dict(kind="edge", radius=SKIN, center=None, vertices=[(-1, 0.5), (3, 0.5)], segment=((-1, 0.5), (3, 0.5)))),
    ("chain", lambda b: b.create_chain([(0, 0), (1, 0), (2, 1)]),
     dict(kind="chain", radius=SKIN, center=None, vertices=[(0, 0), (1, 0), (2, 1)], segment=None)),
    # A loop repeats its first vertex at the end.
    ("loop", lambda b: b.create_chain([(0, 0), (1, 0), (1, 1)], loop=True),
     dict(kind="chain", radius=SKIN, center=None, vertices=[(0, 0), (1, 0), (1, 1), (0, 0)], segment=None)),
]


@pytest.mark.parametrize("name, make, expected", SHAPE_VALUES, ids=[s[0] for s in SHAPE_VALUES])
def test_a_fixtures_shape_reads_back_in_body_coordinates(world, name, make, expected):
    body = world.create_body(position=(7, -3), angle=1.2)
    shape = make(body).shape
    assert isinstance(shape, qorvath.Shape)
    for attr, value in expected.items():
        got = getattr(shape, attr)
        if isinstance(value, set):
            assert {tuple(round(c, 6) for c in v) for v in got} == value
        elif value is None or isinstance(value, str):
            assert got == value, attr
        elif attr in ("vertices", "segment"):
            assert len(got) == len(value) and all(g == pytest.approx(v) for g, v in zip(got, value)), attr
        else:
            assert got == pytest.approx(value), attr
    # A value: equal to another read of the same fixture, to its kind's name, and unchanged by the body moving.
    again = body.fixtures[0].shape
    body.position, body.angle = (0, 0), 0.0
    assert again == shape and shape == expected["kind"] and shape != "other" and shape != 3
    assert body.fixtures[0].shape == shape
    assert repr(shape).startswith(f"Shape(kind='{expected['kind']}'")


def test_shapes_of_different_geometry_differ(world):
    body = world.create_body()
    assert body.create_circle(0.5).shape != body.create_circle(0.25).shape
    assert body.create_box(1, 1).shape != body.create_box(1, 2).shape


def test_fixture_settings_change_afterwards(world):
    body = world.create_body()
    f = body.create_box(1.0, 1.0)
    assert body.mass == pytest.approx(4.0)
    f.density = 3.0
    assert body.mass == pytest.approx(12.0)
    f.filter = qorvath.Filter(group_index=7)
    assert f.filter.group_index == 7 and f.filter.category_bits == 1
    f.sensor = True
    assert f.sensor
    assert f.test_point((0.5, 0.5)) and not f.test_point((1.5, 0))


@pytest.mark.parametrize(
    "make, message",
    [
        (lambda b: b.create_circle(0.0), "radius"),
        (lambda b: b.create_circle(float("inf")), "radius"),
        (lambda b: b.create_circle(1.0, offset=(float("nan"), 0)), "offset"),
        (lambda b: b.create_box(-1.0, 1.0), "half_width"),
        (lambda b: b.create_polygon([(0, 0), (1, 0)]), "3 to 8"),
        (lambda b: b.create_polygon([(i, i * i) for i in range(9)]), "3 to 8"),
        (lambda b: b.create_polygon([(0, 0), (1, 1), (2, 2)]), "area"),
        (lambda b: b.create_edge((0, 0), (0, 0)), "apart"),
        (lambda b: b.create_chain([(0, 0)]), "at least 2"),
        (lambda b: b.create_chain([(0, 0), (1, 0)], loop=True), "at least 3"),
        (lambda b: b.create_chain([(0, 0), (0, 0), (1, 0)]), "apart"),
        (lambda b: b.create_circle(1.0, density=-1.0), "density"),
        (lambda b: b.create_circle(1.0, bounciness=1.0), "unknown fixture setting 'bounciness'"),
    ],
)
def test_bad_shapes_and_settings_are_refused_and_add_nothing(world, make, message):
    body = world.create_body()
    with pytest.raises((ValueError, TypeError), match=message):
        make(body)
    assert body.fixtures == []


def test_a_filter_outside_its_bit_range_is_refused():
    with pytest.raises(ValueError, match="16-bit"):
        qorvath.Filter(category_bits=0x10000)
    with pytest.raises(ValueError, match="16-bit"):
        qorvath.Filter(group_index=40000)


def test_filter_groups_decide_which_bodies_collide(world):
    add_ground(world)
    never = qorvath.Filter(group_index=-1)
    lower = world.create_body(position=(0, 0.5))
    lower.create_box(0.5, 0.5, filter=never)
    upper = world.create_body(position=(0, 1.5))
    upper.create_box(0.5, 0.5, filter=never)
    step(world, 120)
    # The same negative group never collides: the upper box sinks into the lower one and rests on the ground.
    assert upper.position[1] == pytest.approx(0.5, abs=0.02)
