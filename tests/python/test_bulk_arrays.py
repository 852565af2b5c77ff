"""Bulk read-out and write-in of transforms and velocities through numpy."""

import numpy as np
import pytest

import qorvath
from conftest import add_box, add_circle, step


@pytest.fixture
def three_bodies(world):
    bodies = [add_box(world, (1, 2), angle=0.5), add_circle(world, (3, 4), 0.5), add_box(world, (-5, 6))]
    bodies[1].velocity = (7, 8)
    bodies[1].angular_velocity = 9
    return world


@pytest.mark.parametrize("read", ["transforms", "velocities"])
def test_reads_give_n_by_3_float32_rows_in_body_order(three_bodies, read):
    rows = getattr(three_bodies, read)()
    assert rows.shape == (3, 3) and rows.dtype == np.float32 and rows.flags.c_contiguous
    for row, body in zip(rows, three_bodies.bodies):
        expected = (*body.position, body.angle) if read == "transforms" else (*body.velocity, body.angular_velocity)
        assert tuple(row) == pytest.approx(expected, abs=0)


def test_transform_and_velocity_values(three_bodies):
    # Rows come in creation order.
    assert three_bodies.transforms().tolist() == [[1, 2, 0.5], [3, 4, 0], [-5, 6, 0]]
    assert three_bodies.velocities().tolist() == [[0, 0, 0], [7, 8, 9], [0, 0, 0]]


def test_a_bodys_row_is_its_place_in_creation_order_and_destroying_moves_only_later_rows(world):
    bodies = [add_circle(world, (float(i), 0.0), 0.25) for i in range(5)]
    assert world.bodies == bodies and world.bodies_newest_first == bodies[::-1]
    assert [world.bodies.index(b) for b in bodies] == [0, 1, 2, 3, 4]
    for destroyed, left in [(1, [0, 2, 3, 4]), (4, [0, 2, 3]), (0, [2, 3])]:
        world.destroy_body(bodies[destroyed])
        assert world.bodies == [bodies[i] for i in left]
        assert world.transforms()[:, 0].tolist() == [float(i) for i in left]
    newest = add_circle(world, (9.0, 0.0), 0.25)
    assert world.bodies[-1] == newest and world.transforms()[-1, 0] == 9.0
    # Writing goes by the same rows.
    rows = world.transforms()
    rows[:, 1] = np.arange(len(rows), dtype=np.float32)
    world.set_transforms(rows)
    assert [b.position[1] for b in world.bodies] == [0.0, 1.0, 2.0]


@pytest.mark.parametrize("read", ["transforms", "velocities"])
def test_a_callers_array_is_filled_in_place(three_bodies, read):
    out = np.full((3, 3), -1.0, dtype=np.float32)
    result = getattr(three_bodies, read)(out=out)
    assert result is out
    assert np.array_equal(out, getattr(three_bodies, read)())


@pytest.mark.parametrize(
    "out, error",
    [
        (np.zeros((3, 3), dtype=np.float64), TypeError),
        (np.zeros((2, 3), dtype=np.float32), ValueError),
        (np.zeros((3, 2), dtype=np.float32), ValueError),
        (np.zeros(9, dtype=np.float32), ValueError),
        (np.zeros((3, 6), dtype=np.float32)[:, ::2], ValueError),
        ([[0, 0, 0]] * 3, TypeError),
    ],
    ids=["float64", "too-few-rows", "too-few-columns", "flat", "strided", "list"],
)
def test_an_unsuitable_out_array_is_refused_untouched(three_bodies, out, error):
    with pytest.raises(error):
        three_bodies.transforms(out=out)


def _unaligned(rows):
    """The rows in a C-contiguous, writeable float32 array one byte off its alignment."""
    buffer = np.zeros(rows.size * 4 + 1, dtype=np.uint8)
    view = buffer[1:].view(np.float32).reshape(rows.shape)
    view[...] = rows
    assert not view.flags.aligned and view.flags.c_contiguous and view.flags.writeable
    return view


@pytest.mark.parametrize("kind", ["transforms", "velocities"])
def test_unaligned_arrays_are_read_and_written_like_aligned_ones(three_bodies, kind):
    expected = getattr(three_bodies, kind)()
    out = _unaligned(np.full((3, 3), -1.0, dtype=np.float32))
    assert getattr(three_bodies, kind)(out=out) is out
    assert np.array_equal(out, expected)
    bad = _unaligned(expected + 1)
    bad[2, 2] = np.nan
    with pytest.raises(ValueError, match="finite"):
        getattr(three_bodies, "set_" + kind)(bad)
    assert np.array_equal(getattr(three_bodies, kind)(), expected)
    getattr(three_bodies, "set_" + kind)(_unaligned(expected + 1))
    assert np.array_equal(getattr(three_bodies, kind)(), expected + 1)


def test_an_empty_world_reads_zero_rows(world):
    assert world.transforms().shape == (0, 3)
    assert world.velocities().dtype == np.float32


def test_writing_transforms_and_velocities_moves_every_body(three_bodies):
    transforms = np.array([[0, 1, 0.25], [2, 3, 0.5], [4, 5, 0.75]], dtype=np.float64)
    three_bodies.set_transforms(transforms)
    assert np.array_equal(three_bodies.transforms(), transforms.astype(np.float32))
    velocities = np.arange(9, dtype=np.float32).reshape(3, 3)
    three_bodies.set_velocities(velocities)
    assert np.array_equal(three_bodies.velocities(), velocities)
    # The bodies then move with those velocities (no gravity effect beyond one step's).
    three_bodies.gravity = (0, 0)
    step(three_bodies, 1)
    assert three_bodies.transforms()[2, 0] == pytest.approx(4 + 6 / 60, abs=1e-5)


@pytest.mark.parametrize(
    "rows, message",
    [
        (np.zeros((2, 3)), "shape"),
        (np.array([[0, 0, 0], [np.nan, 0, 0], [0, 0, 0]]), "finite"),
        (np.array([[0, 0, 0], [0, np.inf, 0], [0, 0, 0]]), "finite"),
    ],
)
def test_bad_rows_are_refused_before_any_body_changes(three_bodies, rows, message):
    before = three_bodies.transforms().copy()
    with pytest.raises(ValueError, match=message):
        three_bodies.set_transforms(rows)
    with pytest.raises(ValueError, match=message):
        three_bodies.set_velocities(rows)
    assert np.array_equal(three_bodies.transforms(), before)
