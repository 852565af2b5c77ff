"""Vectors the module returns behave as vectors and still as the tuples they were."""

import math
import pickle

import pytest

import qorvath
from qorvath import Vec2

V = Vec2(3.0, 4.0)

# expression -> expected value (a Vec2 is compared by coordinates, a number by value).
ARITHMETIC = [
    ("v + (1, 0)", lambda: V + (1, 0), (4.0, 4.0)),
    ("(1, 0) + v", lambda: (1, 0) + V, (4.0, 4.0)),
    ("[1, 0] + v", lambda: [1, 0] + V, (4.0, 4.0)),
    ("v - (1, 2)", lambda: V - (1, 2), (2.0, 2.0)),
    ("(1, 2) - v", lambda: (1, 2) - V, (-2.0, -2.0)),
    ("v * 2", lambda: V * 2, (6.0, 8.0)),
    ("0.5 * v", lambda: 0.5 * V, (1.5, 2.0)),
    ("v / 2", lambda: V / 2, (1.5, 2.0)),
    ("-v", lambda: -V, (-3.0, -4.0)),
    ("+v", lambda: +V, (3.0, 4.0)),
    ("v + v", lambda: V + V, (6.0, 8.0)),
    ("normalized", lambda: V.normalized(), (0.6, 0.8)),
    ("zero normalized", lambda: Vec2(0, 0).normalized(), (0.0, 0.0)),
    ("rotated a quarter", lambda: V.rotated(math.pi / 2), (-4.0, 3.0)),
    ("abs", lambda: abs(V), 5.0),
    ("length", lambda: V.length, 5.0),
    ("length_squared", lambda: V.length_squared, 25.0),
    ("dot", lambda: V.dot((2, -1)), 2.0),
    ("cross", lambda: V.cross((1, 0)), -4.0),
    ("x, y", lambda: (V.x, V.y), (3.0, 4.0)),
    ("unpacked", lambda: tuple(iter(V)), (3.0, 4.0)),
    ("from a pair", lambda: Vec2([1, 2]), (1.0, 2.0)),
]


@pytest.mark.parametrize("name, compute, expected", ARITHMETIC, ids=[a[0] for a in ARITHMETIC])
def test_vector_arithmetic(name, compute, expected):
    result = compute()
    if isinstance(expected, tuple) and name not in ("x, y", "unpacked"):
        assert type(result) is Vec2
    assert result == pytest.approx(expected)


@pytest.mark.parametrize("name, compute", [
    # Wrong on purpose: the checker says so too.
    ("v * v", lambda: V * V),  # type: ignore[operator]
    ("v + 1", lambda: V + 1),  # type: ignore[operator]
    ("v + (1, 2, 3)", lambda: V + (1, 2, 3)),
    ("v / (1, 2)", lambda: V / (1, 2)),  # type: ignore[operator]
    ("Vec2('abc')", lambda: Vec2("abc")),  # type: ignore[arg-type]
    ("v.dot(3)", lambda: V.dot(3)),  # type: ignore[arg-type]
])
def test_what_is_not_vector_arithmetic_is_a_type_error(name, compute):
    with pytest.raises(TypeError):
        compute()


def test_a_vector_is_still_the_tuple_it_was():
    assert isinstance(V, tuple) and V == (3.0, 4.0) and (3.0, 4.0) == V and hash(V) == hash((3.0, 4.0))
    table: dict[tuple[float, float], int] = {V: 1}
    assert len(V) == 2 and V[0] == 3.0 and list(V) == [3.0, 4.0] and table[(3.0, 4.0)] == 1
    assert repr(V) == "Vec2(3.0, 4.0)" and pickle.loads(pickle.dumps(V)) == V
    assert type(pickle.loads(pickle.dumps(V))) is Vec2


def test_every_vector_the_module_returns_is_a_vec2_and_any_pair_goes_in(world):
    body = world.create_body(position=Vec2(1, 2), angle=0.5)
    fixture = body.create_box(0.5, 0.5, center=(0.25, 0))
    joint = world.create_joint(qorvath.RevoluteJointDef().initialize(
        world.create_body(type=qorvath.STATIC), body, body.position + (0, 1)))
    body.velocity = [1, 0]
    returned = [world.gravity, body.position, body.velocity, body.world_center, body.local_center,
                body.world_point((1, 0)), body.local_point((0, 0)), body.velocity_at((1, 1)), joint.anchor_a,
                joint.local_anchor_b, joint.reaction_force(60.0), *fixture.vertices, *fixture.shape.vertices]
    assert all(type(v) is Vec2 for v in returned), [type(v) for v in returned]
    assert body.position + (1, 0) == pytest.approx((2.0, 2.0))
    assert joint.anchor_a == pytest.approx((1.0, 3.0))
