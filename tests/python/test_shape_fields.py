"""A fixture reads back every field of its shape kind, and refuses the fields of the other kinds."""

import pytest

import qorvath

# Each kind's fields as fixture attributes.
FIELDS = {
    "circle": {"radius", "center"},
    "edge": {"radius", "vertex0", "vertex1", "vertex2", "vertex3", "has_vertex0", "has_vertex3"},
    "polygon": {"vertices"},
    "chain": {"vertices", "prev_vertex", "next_vertex", "has_prev_vertex", "has_next_vertex"},
}
EVERY = set().union(*FIELDS.values())

POINTS = [(-1.0, -0.5), (1.5, -0.5), (1.0, 0.75), (-0.5, 1.0)]


def fixtures(world):
    body = world.create_body(type=qorvath.STATIC)
    return {
        "circle": body.create_circle(0.625, (1.5, -0.5)),
        "edge": body.create_edge((0.5, 0.25), (2.5, -1.25)),
        "polygon": body.create_polygon(POINTS),
        "chain": body.create_chain(POINTS),
    }


def test_each_kinds_fields_are_fixture_attributes():
    assert all(isinstance(vars(qorvath.Fixture).get(name), property) for name in EVERY)


def test_a_fixture_reads_back_the_shape_it_was_made_with(world):
    made = fixtures(world)
    circle, edge, polygon, chain = (made[k] for k in ("circle", "edge", "polygon", "chain"))
    assert circle.radius == 0.625 and circle.center == pytest.approx((1.5, -0.5))
    assert edge.vertex1 == pytest.approx((0.5, 0.25)) and edge.vertex2 == pytest.approx((2.5, -1.25))
    assert edge.has_vertex0 is False and edge.has_vertex3 is False
    assert edge.radius > 0  # the skin every edge has
    # The polygon keeps the hull of its points, which may start at another one; these floats are exact.
    assert sorted(tuple(p) for p in polygon.vertices) == sorted(POINTS)
    assert [tuple(p) for p in chain.vertices] == POINTS
    assert chain.has_prev_vertex is False and chain.has_next_vertex is False


@pytest.mark.parametrize("kind", sorted(FIELDS))
def test_a_fixture_refuses_the_fields_of_other_kinds(world, kind):
    fixture = fixtures(world)[kind]
    for name in FIELDS[kind]:
        getattr(fixture, name)
    for name in EVERY - FIELDS[kind]:
        with pytest.raises(TypeError, match=f"{name} is not available on a {kind} fixture"):
            getattr(fixture, name)
