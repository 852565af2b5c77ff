"""Every attribute of every joint definition, set away from its default, reaches the joint the world creates."""

import math
import re
from typing import Any

import pytest

import qorvath

# Each definition's attributes as Python names them, with the member the engine's dump writes for it.
FIELDS = {
    "RevoluteJointDef": {
        "local_anchor_a": "localAnchorA", "local_anchor_b": "localAnchorB", "reference_angle": "referenceAngle",
        "enable_limit": "enableLimit", "lower_angle": "lowerAngle", "upper_angle": "upperAngle",
        "enable_motor": "enableMotor", "motor_speed": "motorSpeed", "max_motor_torque": "maxMotorTorque",
    },
    "PrismaticJointDef": {
        "local_anchor_a": "localAnchorA", "local_anchor_b": "localAnchorB", "local_axis_a": "localAxisA",
        "reference_angle": "referenceAngle", "enable_limit": "enableLimit", "lower_translation": "lowerTranslation",
        "upper_translation": "upperTranslation", "enable_motor": "enableMotor", "motor_speed": "motorSpeed",
        "max_motor_force": "maxMotorForce",
    },
    "DistanceJointDef": {
        "local_anchor_a": "localAnchorA", "local_anchor_b": "localAnchorB", "length": "length",
        "frequency_hz": "frequencyHz", "damping_ratio": "dampingRatio",
    },
    "PulleyJointDef": {
        "ground_anchor_a": "groundAnchorA", "ground_anchor_b": "groundAnchorB", "local_anchor_a": "localAnchorA",
        "local_anchor_b": "localAnchorB", "length_a": "lengthA", "length_b": "lengthB", "ratio": "ratio",
    },
    "MouseJointDef": {
        "target": "target", "max_force": "maxForce", "frequency_hz": "frequencyHz", "damping_ratio": "dampingRatio",
    },
    "GearJointDef": {"joint1": "joint1", "joint2": "joint2", "ratio": "ratio"},
    "WheelJointDef": {
        "local_anchor_a": "localAnchorA", "local_anchor_b": "localAnchorB", "local_axis_a": "localAxisA",
        "enable_motor": "enableMotor", "motor_speed": "motorSpeed", "max_motor_torque": "maxMotorTorque",
        "frequency_hz": "frequencyHz", "damping_ratio": "dampingRatio",
    },
    "WeldJointDef": {
        "local_anchor_a": "localAnchorA", "local_anchor_b": "localAnchorB", "reference_angle": "referenceAngle",
        "frequency_hz": "frequencyHz", "damping_ratio": "dampingRatio",
    },
    "FrictionJointDef": {
        "local_anchor_a": "localAnchorA", "local_anchor_b": "localAnchorB", "max_force": "maxForce",
        "max_torque": "maxTorque",
    },
    "RopeJointDef": {"local_anchor_a": "localAnchorA", "local_anchor_b": "localAnchorB", "max_length": "maxLength"},
}

# Attributes every definition has besides its kind's own, and the method some have.
COMMON = {"body_a", "body_b", "collide_connected", "initialize"}


def attributes(cls):
    return {name for name in vars(cls) if not name.startswith("_")} - COMMON


@pytest.mark.parametrize("name", sorted(FIELDS))
def test_each_definition_has_exactly_its_kinds_attributes(name):
    assert attributes(getattr(qorvath, name)) == set(FIELDS[name])


def test_every_kind_is_covered():
    defs = {name for name in qorvath.__all__ if name.endswith("JointDef")}
    assert defs == set(FIELDS)


def dumped_fields(text, def_name):
    """jd.<member> to the rest of its line, for the block of the first joint of that definition type."""
    block = text[text.index(f"  qx{def_name} jd;"):]
    block = block[:block.index("CreateJoint(&jd);")]
    return {m.group(1): m.group(2) for m in re.finditer(r"jd\.(\w+)(.*)", block)}


def value_text(value):
    if isinstance(value, bool):
        return f" = bool({int(value)});"
    if isinstance(value, tuple):
        return ".Set({:.15e}f, {:.15e}f);".format(*value)
    return " = {:.15e}f;".format(value)


def non_defaults(name):
    """A value per attribute that no default has, every kind accepts, and that floats hold exactly."""
    values: dict[str, Any] = {}
    for i, attr in enumerate(FIELDS[name]):
        if attr in ("joint1", "joint2"):
            continue
        if attr.startswith("enable"):
            values[attr] = True
        elif attr == "local_axis_a":
            values[attr] = (0.0, 1.0)
        elif attr in ("target",) or "anchor" in attr:
            values[attr] = (0.5 + i, -0.75 - 0.5 * i)
        else:
            values[attr] = 0.375 + 0.25 * i
    return values


@pytest.mark.parametrize("name", sorted(FIELDS))
def test_every_attribute_set_away_from_its_default_reaches_the_joint(world, name):
    ground = world.create_body(type=qorvath.STATIC)
    wheel = world.create_body(position=(0, 0))
    slider = world.create_body(position=(0, 0))
    for body in (wheel, slider):
        body.create_circle(0.5)
    values = non_defaults(name)
    definition = getattr(qorvath, name)(**values)
    for attr, value in values.items():
        assert getattr(definition, attr) == pytest.approx(value)
    if name == "GearJointDef":
        hinge = world.create_joint(qorvath.RevoluteJointDef(body_a=ground, body_b=wheel))
        slide = world.create_joint(qorvath.PrismaticJointDef(body_a=ground, body_b=slider))
        definition.joint1, definition.joint2 = hinge, slide
        assert definition.joint1 == hinge and definition.joint2 == slide
    else:
        definition.body_a, definition.body_b = ground, wheel
    joint = world.create_joint(definition)

    if name == "MouseJointDef":
        # The mouse joint writes no dump; its target is what Python reads back.
        assert joint.target == pytest.approx(values["target"])
        return
    dumped = dumped_fields(world.dump(), name)
    for attr, value in values.items():
        assert dumped[FIELDS[name][attr]] == value_text(value), attr
    if name == "GearJointDef":
        # The dump names joints by their place in the world's list: the newest first.
        assert dumped["joint1"] == " = joints[2];" and dumped["joint2"] == " = joints[1];"


# What the engine lets change on a live joint, by kind: attribute -> (a value it takes, a value it refuses). None
# for a flag, which takes anything.
SETTABLE: dict[str, dict[str, tuple[Any, Any]]] = {
    "revolute": {"enable_limit": (True, None), "lower_angle": (-0.5, math.inf), "upper_angle": (0.75, math.nan),
                 "enable_motor": (True, None), "motor_speed": (2.5, 1e10), "max_motor_torque": (40.0, -2e9)},
    "prismatic": {"enable_limit": (True, None), "lower_translation": (-1.5, -math.inf),
                  "upper_translation": (2.0, math.nan), "enable_motor": (True, None), "motor_speed": (-1.25, 3e9),
                  "max_motor_force": (12.0, math.inf)},
    "distance": {"length": (2.5, math.inf), "frequency_hz": (4.0, -1.0), "damping_ratio": (0.5, 1e-40)},
    "mouse": {"target": ((3.0, 1.0), (math.nan, 0.0)), "max_force": (250.0, 2e9), "frequency_hz": (3.0, 1e10),
              "damping_ratio": (0.25, -0.5)},
    "gear": {"ratio": (2.0, math.inf)},
    "wheel": {"enable_motor": (True, None), "motor_speed": (6.0, math.nan), "max_motor_torque": (15.0, 1e12),
              "frequency_hz": (1.5, 1e-39), "damping_ratio": (0.875, -0.1)},
    "weld": {"frequency_hz": (2.0, -3.0), "damping_ratio": (0.375, math.inf)},
    "friction": {"max_force": (5.0, -1e10), "max_torque": (2.0, math.nan)},
    "pulley": {},
    "rope": {},
}
DEF_OF_KIND = {name[:-len("JointDef")].lower(): name for name in FIELDS}


@pytest.fixture
def live_joints(world):
    """One live joint of every kind, made from its definition's defaults between two bodies."""
    ground = world.create_body(type=qorvath.STATIC)
    bodies = [world.create_body(position=(1.0 + i, 2.0)) for i in range(2)]
    for body in bodies:
        body.create_circle(0.5)
    joints = {}
    for kind, name in DEF_OF_KIND.items():
        if kind == "gear":
            continue
        # The gear couples the hinge and the slider, which move different bodies.
        body = bodies[1] if kind == "prismatic" else bodies[0]
        joints[kind] = world.create_joint(getattr(qorvath, name)(body_a=ground, body_b=body))
    joints["gear"] = world.create_joint(qorvath.GearJointDef(joint1=joints["revolute"], joint2=joints["prismatic"]))
    return world, joints


SETTABLE_CASES = [(kind, attr, good, bad) for kind, attrs in SETTABLE.items() for attr, (good, bad) in attrs.items()]


@pytest.mark.parametrize("kind, attr, good, bad", SETTABLE_CASES, ids=[f"{c[0]}.{c[1]}" for c in SETTABLE_CASES])
def test_a_live_joint_takes_what_its_engine_setter_takes_and_refuses_the_rest(live_joints, kind, attr, good, bad):
    world, joints = live_joints
    joint = joints[kind]
    setattr(joint, attr, good)
    assert getattr(joint, attr) == pytest.approx(good)
    # The dump writes the live joint's members: the value reached the engine, not a copy in Python.
    if kind != "mouse":
        dumped = dumped_fields(world.dump(), DEF_OF_KIND[kind])
        assert dumped[FIELDS[DEF_OF_KIND[kind]][attr]] == value_text(good)
    if bad is not None:
        with pytest.raises(ValueError, match=attr):
            setattr(joint, attr, bad)
        assert getattr(joint, attr) == pytest.approx(good)


def test_every_field_is_readable_on_the_live_joint_and_only_the_settable_ones_change(live_joints):
    world, joints = live_joints
    for kind, joint in joints.items():
        for attr in FIELDS[DEF_OF_KIND[kind]]:
            value = getattr(joint, attr)
            if attr in SETTABLE[kind]:
                continue
            with pytest.raises(AttributeError, match=f"{kind} joint's {attr} cannot change"):
                setattr(joint, attr, value)
    assert joints["gear"].joint1 == joints["revolute"] and joints["gear"].joint2 == joints["prismatic"]


@pytest.mark.parametrize("kind, attr, value", [("weld", "motor_speed", 1.0), ("distance", "lower_angle", 0.5),
                                               ("rope", "ratio", 2.0), ("revolute", "length", 1.0),
                                               ("wheel", "target", (0.0, 1.0))])
def test_a_field_of_another_kind_is_a_type_error(live_joints, kind, attr, value):
    _, joints = live_joints
    with pytest.raises(TypeError, match=f"{attr} is not available on a {kind} joint"):
        getattr(joints[kind], attr)
    with pytest.raises(TypeError, match=f"{attr} is not available on a {kind} joint"):
        setattr(joints[kind], attr, value)


def test_limits_set_after_creation_hold_the_joint(world):
    """A motor drives a hinge and a slider into limits that were set on the live joints."""
    world.gravity = (0, 0)
    ground = world.create_body(type=qorvath.STATIC)
    wheel = world.create_body(position=(0, 0))
    wheel.create_circle(0.5)
    cart = world.create_body(position=(3, 0))
    cart.create_box(0.5, 0.5)
    hinge = world.create_joint(qorvath.RevoluteJointDef(enable_motor=True, motor_speed=3.0,
                                                        max_motor_torque=100.0).initialize(ground, wheel, (0, 0)))
    slide = world.create_joint(qorvath.PrismaticJointDef(enable_motor=True, motor_speed=2.0,
                                                         max_motor_force=100.0).initialize(ground, cart, (3, 0),
                                                                                           (1, 0)))
    hinge.lower_angle, hinge.upper_angle, hinge.enable_limit = -0.25, 0.5, True
    slide.upper_translation, slide.enable_limit = 0.75, True
    for _ in range(120):
        world.step(1 / 60, 8, 3)
    assert hinge.angle == pytest.approx(0.5, abs=0.02)
    assert slide.translation == pytest.approx(0.75, abs=0.02)
    # Reversed, the motors run to the other limits.
    hinge.motor_speed, slide.motor_speed, slide.lower_translation = -3.0, -2.0, -0.5
    for _ in range(120):
        world.step(1 / 60, 8, 3)
    assert hinge.angle == pytest.approx(-0.25, abs=0.02)
    assert slide.translation == pytest.approx(-0.5, abs=0.02)


def test_a_distance_joint_shortened_while_live_pulls_its_body_in(world):
    world.gravity = (0, 0)
    ground = world.create_body(type=qorvath.STATIC)
    ball = world.create_body(position=(4, 0))
    ball.create_circle(0.25)
    rod = world.create_joint(qorvath.DistanceJointDef().initialize(ground, ball, (0, 0), (4, 0)))
    rod.length = 2.0
    for _ in range(120):
        world.step(1 / 60, 8, 3)
    assert math.hypot(*ball.position) == pytest.approx(2.0, abs=0.01)
