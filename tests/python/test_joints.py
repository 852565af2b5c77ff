"""Joint definitions with keyword arguments, one of each kind, and what each holds."""

import math

import pytest

import qorvath
from conftest import add_box, add_circle, step


@pytest.fixture
def pair(world):
    ground = world.create_body(type=qorvath.STATIC, position=(0, 10))
    ground.create_box(0.5, 0.5)
    body = add_box(world, (2, 10), 0.25, 0.25)
    return world, ground, body


def revolute(g, b):
    return qorvath.RevoluteJointDef(enable_limit=True, lower_angle=-0.5, upper_angle=0.5).initialize(g, b, (0, 10))


def prismatic(g, b):
    return qorvath.PrismaticJointDef(enable_limit=True, lower_translation=-1, upper_translation=1).initialize(
        g, b, (2, 10), (0, 1))


def distance(g, b):
    return qorvath.DistanceJointDef().initialize(g, b, (0, 10), (2, 10))


def pulley(g, b):
    return qorvath.PulleyJointDef().initialize(g, b, (0, 12), (2, 12), (0, 10), (2, 10), 1.0)


def mouse(g, b):
    return qorvath.MouseJointDef(body_a=g, body_b=b, target=(2, 10), max_force=1000.0)


def wheel(g, b):
    return qorvath.WheelJointDef(frequency_hz=4.0).initialize(g, b, (2, 10), (0, 1))


def weld(g, b):
    return qorvath.WeldJointDef().initialize(g, b, (1, 10))


def friction(g, b):
    return qorvath.FrictionJointDef(max_force=1.0).initialize(g, b, (2, 10))


def rope(g, b):
    return qorvath.RopeJointDef(body_a=g, body_b=b, local_anchor_a=(0, 0), local_anchor_b=(0, 0), max_length=2.5)


KINDS = {
    "revolute": revolute, "prismatic": prismatic, "distance": distance, "pulley": pulley, "mouse": mouse,
    "wheel": wheel, "weld": weld, "friction": friction, "rope": rope,
}


@pytest.mark.parametrize("kind", KINDS)
def test_every_kind_is_created_from_its_definition_and_holds_its_bodies(pair, kind):
    world, ground, body = pair
    joint = world.create_joint(KINDS[kind](ground, body))
    assert joint.type == kind
    assert joint.body_a == ground and joint.body_b == body
    assert world.joints == [joint] and body.joints == [joint]
    step(world, 120)
    x, y = body.position
    assert math.isfinite(x) and math.isfinite(y)
    # Every kind but the friction joint keeps the body from falling away freely (2 s would drop it 20 m).
    if kind != "friction":
        assert y > 6.5, kind


def test_joint_constraints_hold_what_they_promise(world):
    ground = world.create_body(type=qorvath.STATIC)
    hanging = add_circle(world, (3, 0), 0.1)
    world.create_joint(qorvath.DistanceJointDef().initialize(ground, hanging, (0, 0), (3, 0)))
    welded = add_box(world, (10, 0))
    world.create_joint(qorvath.WeldJointDef().initialize(ground, welded, (10, 0)))
    slider = add_box(world, (20, 0))
    world.create_joint(qorvath.PrismaticJointDef().initialize(ground, slider, (20, 0), (1, 0)))
    step(world, 90)
    assert math.hypot(*hanging.position) == pytest.approx(3.0, abs=0.01)
    assert welded.position == pytest.approx((10, 0), abs=0.01)
    # The slider moves only along x: gravity cannot pull it down.
    assert slider.position[1] == pytest.approx(0.0, abs=0.01)


def test_a_revolute_motor_turns_the_body_at_its_speed(world):
    ground = world.create_body(type=qorvath.STATIC)
    wheel = add_circle(world, (0, 0), 1.0)
    world.gravity = (0, 0)
    joint = world.create_joint(qorvath.RevoluteJointDef(enable_motor=True, motor_speed=2.0,
                                                        max_motor_torque=1000.0).initialize(ground, wheel, (0, 0)))
    step(world, 60)
    assert joint.speed == pytest.approx(2.0, abs=1e-3)
    assert joint.angle == pytest.approx(2.0, abs=0.05)
    joint.motor_speed = -1.0
    assert joint.motor_speed == -1.0 and joint.motor_enabled


def test_a_mouse_joint_pulls_its_body_to_the_target(world):
    ground = world.create_body(type=qorvath.STATIC)
    box = add_box(world, (0, 0))
    world.gravity = (0, 0)
    joint = world.create_joint(qorvath.MouseJointDef(body_a=ground, body_b=box, target=(0, 0), max_force=500.0))
    joint.target = (3, 1)
    step(world, 180)
    assert box.position == pytest.approx((3, 1), abs=0.01)


@pytest.mark.parametrize(
    "make, error, message",
    [
        (lambda g, b: qorvath.RevoluteJointDef(), ValueError, "needs body_a"),
        (lambda g, b: qorvath.RevoluteJointDef(body_a=g), ValueError, "needs body_b"),
        (lambda g, b: qorvath.RevoluteJointDef(body_a=g, body_b=g), ValueError, "two different"),
        (lambda g, b: qorvath.RevoluteJointDef(body_a=g, body_b=b, motor_speed=float("nan")), ValueError, "finite"),
        (lambda g, b: qorvath.RevoluteJointDef(no_such_setting=1), TypeError, "no setting 'no_such_setting'"),
        (lambda g, b: qorvath.PrismaticJointDef().initialize(g, b, (0, 0), (0, 0)), ValueError, "axis"),
        (lambda g, b: qorvath.WheelJointDef().initialize(g, b, (0, 0), (0, 0)), ValueError, "axis"),
        (lambda g, b: qorvath.PulleyJointDef().initialize(g, b, (0, 1), (1, 1), (0, 0), (1, 0), 0.0), ValueError,
         "ratio"),
        (lambda g, b: qorvath.GearJointDef(), ValueError, "joint1 and joint2"),
    ],
)
def test_bad_definitions_are_refused_with_a_clear_error(pair, make, error, message):
    world, ground, body = pair
    with pytest.raises(error, match=message):
        world.create_joint(make(ground, body))
    assert world.joint_count == 0


def test_a_gear_refuses_joints_it_cannot_couple(pair):
    world, ground, body = pair
    rod = world.create_joint(distance(ground, body))
    pin = world.create_joint(qorvath.RevoluteJointDef().initialize(ground, body, (2, 10)))
    with pytest.raises(ValueError, match="revolute or prismatic"):
        world.create_joint(qorvath.GearJointDef(joint1=rod, joint2=pin))


def test_kind_specific_properties_refuse_other_kinds(pair):
    world, ground, body = pair
    joint = world.create_joint(weld(ground, body))
    with pytest.raises(TypeError, match="motor_speed is not available on a weld joint"):
        joint.motor_speed
    with pytest.raises(TypeError, match="not available on a weld joint"):
        joint.angle


def test_definition_attributes_read_back(world):
    d = qorvath.WheelJointDef(local_axis_a=(0, 1), frequency_hz=3.0, enable_motor=True)
    assert d.local_axis_a == (0.0, 1.0) and d.frequency_hz == 3.0 and d.enable_motor is True
    assert d.damping_ratio == pytest.approx(0.7) and d.body_a is None
    assert qorvath.PulleyJointDef().collide_connected is True
