"""Every attribute of every joint definition, set away from its default, reaches the joint the world creates."""

import re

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
    values = {}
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
