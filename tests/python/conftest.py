"""Shared builders for the module's tests: a world with ground, boxes and circles, and a stepping helper."""

import pytest

import qorvath

DT = 1.0 / 60.0


def add_ground(world, half_width=40.0, y=0.0):
    ground = world.create_body(type=qorvath.STATIC)
    ground.create_edge((-half_width, y), (half_width, y))
    return ground


def add_box(world, position, half_width=0.5, half_height=0.5, type=qorvath.DYNAMIC, density=1.0, friction=0.6,
            angle=0.0):
    body = world.create_body(type=type, position=position, angle=angle)
    body.create_box(half_width, half_height, density=density, friction=friction)
    return body


def add_circle(world, position, radius, type=qorvath.DYNAMIC, density=1.0, restitution=0.0):
    body = world.create_body(type=type, position=position)
    body.create_circle(radius, density=density, restitution=restitution)
    return body


def step(world, steps=1):
    for _ in range(steps):
        world.step(DT, 8, 3)


@pytest.fixture
def world():
    return qorvath.World(gravity=(0, -10))
