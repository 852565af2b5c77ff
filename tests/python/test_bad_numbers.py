"""Numbers the engine refuses raise ValueError from the module before anything changes, never a dead handle or a
silently kept old value. One table: add a case for each bound the engine sets."""

import math
from types import SimpleNamespace

import numpy as np
import pytest

import qorvath
from conftest import add_ground, step

NAN, INF = math.nan, math.inf


@pytest.fixture
def scene():
    world = qorvath.World()
    ground = add_ground(world)
    body = world.create_body(position=(0, 2))
    # A 2 m box: density 1e38 gives a mass beyond the float range.
    fixture = body.create_box(1.0, 1.0)
    other = world.create_body(position=(3, 2))
    other.create_circle(0.5)
    hinge = world.create_joint(
        qorvath.RevoluteJointDef(enable_motor=True, max_motor_torque=10.0).initialize(ground, body, (0, 2)))
    pull = world.create_joint(qorvath.MouseJointDef(body_a=ground, body_b=other, target=(3, 2), max_force=100.0))
    step(world, 5)
    return SimpleNamespace(world=world, ground=ground, body=body, fixture=fixture, other=other, hinge=hinge,
                           pull=pull)


def _rows(scene, column, value):
    rows = scene.world.velocities()
    rows[0, column] = value
    return rows


CASES = {
    # Fixtures made with a refused shape or material.
    "circle of radius 1e20": lambda s: s.body.create_circle(1e20),
    "circle of radius NaN": lambda s: s.body.create_circle(NAN),
    "box of half width 0": lambda s: s.body.create_box(0.0, 1.0),
    "friction -1": lambda s: s.body.create_circle(0.5, friction=-1.0),
    "friction NaN": lambda s: s.body.create_circle(0.5, friction=NAN),
    "restitution infinite": lambda s: s.body.create_circle(0.5, restitution=INF),
    "density 1e38 on a 2 m box": lambda s: s.body.create_box(1.0, 1.0, density=1e38),
    "density -1": lambda s: s.body.create_circle(0.5, density=-1.0),
    # Fixture setters.
    "fixture.friction = -1": lambda s: setattr(s.fixture, "friction", -1.0),
    "fixture.friction = NaN": lambda s: setattr(s.fixture, "friction", NAN),
    "fixture.restitution = infinite": lambda s: setattr(s.fixture, "restitution", INF),
    "fixture.density = 1e38": lambda s: setattr(s.fixture, "density", 1e38),
    "fixture.density = -1": lambda s: setattr(s.fixture, "density", -1.0),
    # Bodies made with, or set to, numbers that are not finite.
    "body at an infinite position": lambda s: s.world.create_body(position=(INF, 0)),
    "body with 1e39 velocity (infinite as a float)": lambda s: s.world.create_body(velocity=(1e39, 0)),
    "body with NaN gravity scale": lambda s: s.world.create_body(gravity_scale=NAN),
    "body.position = NaN": lambda s: setattr(s.body, "position", (NAN, 0)),
    "body.angle = infinite": lambda s: setattr(s.body, "angle", INF),
    "body.velocity = NaN": lambda s: setattr(s.body, "velocity", (0, NAN)),
    "body.angular_velocity = infinite": lambda s: setattr(s.body, "angular_velocity", -INF),
    "body.linear_damping = NaN": lambda s: setattr(s.body, "linear_damping", NAN),
    "body.gravity_scale = infinite": lambda s: setattr(s.body, "gravity_scale", INF),
    "impulse NaN": lambda s: s.body.apply_impulse((NAN, 0)),
    "force at an infinite point": lambda s: s.body.apply_force((1, 0), (INF, 0)),
    # Finite numbers beyond the engine's working range (1e9 in magnitude), which builds with assertions stop at.
    "impulse 1e20": lambda s: s.body.apply_impulse((1e20, 0)),
    "force 2e9": lambda s: s.body.apply_force((0, -2e9)),
    "torque -1e10": lambda s: s.body.apply_torque(-1e10),
    "angular impulse 1e38": lambda s: s.body.apply_angular_impulse(1e38),
    "velocity row 1e10": lambda s: s.world.set_velocities(_rows(s, 0, 1e10)),
    "angular velocity row -3e38": lambda s: s.world.set_velocities(_rows(s, 2, -3e38)),
    "velocity row NaN": lambda s: s.world.set_velocities(_rows(s, 2, np.nan)),
    "transform row infinite": lambda s: s.world.set_transforms(
        np.where(np.arange(s.world.body_count)[:, None] == 0, np.inf, s.world.transforms())),
    # Joints made with, or set to, refused numbers.
    "distance spring of a subnormal frequency": lambda s: s.world.create_joint(
        qorvath.DistanceJointDef(frequency_hz=1e-40).initialize(s.ground, s.other, (0, 0), (3, 2))),
    "mouse spring of a subnormal damping ratio": lambda s: s.world.create_joint(
        qorvath.MouseJointDef(body_a=s.ground, body_b=s.other, target=(3, 2), damping_ratio=1e-41)),
    "revolute motor speed infinite": lambda s: qorvath.RevoluteJointDef(motor_speed=INF),
    "joint.motor_speed = NaN": lambda s: setattr(s.hinge, "motor_speed", NAN),
    "joint.motor_speed = 1e10": lambda s: setattr(s.hinge, "motor_speed", 1e10),
    "revolute motor torque 3e38": lambda s: s.world.create_joint(
        qorvath.RevoluteJointDef(enable_motor=True, max_motor_torque=3e38).initialize(s.ground, s.other, (3, 2))),
    "mouse joint force 1e20": lambda s: s.world.create_joint(
        qorvath.MouseJointDef(body_a=s.ground, body_b=s.other, target=(3, 2), max_force=1e20)),
    "weld spring of 1e20 Hz": lambda s: s.world.create_joint(
        qorvath.WeldJointDef(frequency_hz=1e20).initialize(s.ground, s.other, (3, 2))),
    "joint.target = infinite": lambda s: setattr(s.pull, "target", (INF, 0)),
    "gravity NaN": lambda s: setattr(s.world, "gravity", (0, NAN)),
    "gravity 1e38": lambda s: setattr(s.world, "gravity", (0, -1e38)),
    "new world with gravity 1e10": lambda s: qorvath.World(gravity=(0, -1e10)),
    "step of a subnormal dt": lambda s: s.world.step(1e-40, 8, 3),
}


@pytest.mark.parametrize("change", list(CASES.values()), ids=list(CASES))
def test_a_refused_number_raises_and_changes_nothing(scene, change):
    world = scene.world
    before = (world.to_json(), world.hash(), world.body_count, world.joint_count, len(scene.body.fixtures))
    with pytest.raises(ValueError):
        change(scene)
    assert (world.to_json(), world.hash(), world.body_count, world.joint_count, len(scene.body.fixtures)) == before
    # The world goes on finite.
    step(world, 30)
    assert np.isfinite(world.transforms()).all() and np.isfinite(world.velocities()).all()


# A contact's settings, changed from pre_solve: the engine takes frictions and restitutions that are finite and not
# below zero, and tangent speeds in its working range.
CONTACT_CASES = {
    "friction -1": ("friction", -1.0),
    "restitution NaN": ("restitution", NAN),
    "tangent speed 1e10": ("tangent_speed", 1e10),
    "tangent speed infinite": ("tangent_speed", -INF),
}


@pytest.mark.parametrize("name, value", list(CONTACT_CASES.values()), ids=list(CONTACT_CASES))
def test_a_refused_contact_setting_raises_and_keeps_the_old_value(name, value):
    world = qorvath.World()
    add_ground(world)
    body = world.create_body(position=(0, 0.45))
    body.create_box(0.5, 0.5)
    seen = []

    class Listener:
        def pre_solve(self, contact):
            old = getattr(contact, name)
            with pytest.raises(ValueError, match=name):
                setattr(contact, name, value)
            seen.append(getattr(contact, name) == old)

    world.contact_listener = Listener()
    step(world, 10)
    assert seen and all(seen)
    assert np.isfinite(world.transforms()).all() and np.isfinite(world.velocities()).all()
