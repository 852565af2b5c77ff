"""Handles never reach freed memory: they keep their world alive and raise once their object is gone."""

import gc
import weakref

import pytest

import qorvath
from conftest import add_box, add_ground, step


def test_a_body_handle_keeps_its_world_alive():
    def make():
        world = qorvath.World()
        add_ground(world)
        return add_box(world, (0, 3))

    box = make()
    gc.collect()
    world = box.world
    step(world, 120)
    assert abs(box.position[1] - 0.5) < 0.02
    assert world.body_count == 2


def test_fixture_and_joint_handles_keep_their_world_alive():
    def make():
        world = qorvath.World()
        a = add_box(world, (0, 0), type=qorvath.STATIC)
        b = add_box(world, (0, -2))
        joint = world.create_joint(qorvath.RevoluteJointDef().initialize(a, b, (0, -1)))
        return b.fixtures[0], joint

    fixture, joint = make()
    gc.collect()
    assert fixture.shape == "polygon"
    assert joint.type == "revolute"
    step(fixture.body.world, 10)


DESTROYED_USES = [
    ("body", lambda h: h.position),
    ("body", lambda h: h.apply_force((1, 0))),
    ("body", lambda h: setattr(h, "velocity", (1, 0))),
    ("body", lambda h: h.create_circle(1.0)),
    ("body", lambda h: h.destroy()),
    ("fixture", lambda h: h.friction),
    ("fixture", lambda h: h.body),
    ("fixture", lambda h: h.destroy()),
    ("joint", lambda h: h.anchor_a),
    ("joint", lambda h: h.destroy()),
]


@pytest.mark.parametrize("kind, use", DESTROYED_USES)
def test_a_destroyed_body_invalidates_its_handles_and_those_of_its_fixtures_and_joints(world, kind, use):
    ground = add_ground(world)
    box = add_box(world, (0, 2))
    joint = world.create_joint(qorvath.DistanceJointDef().initialize(ground, box, (0, 0), (0, 2)))
    handles = {"body": box, "fixture": box.fixtures[0], "joint": joint}
    box.destroy()
    assert not handles[kind].alive
    with pytest.raises(qorvath.DestroyedError, match=f"this {kind} was destroyed"):
        use(handles[kind])
    assert world.body_count == 1 and world.joint_count == 0
    assert ground.alive


def test_destroying_a_fixture_or_joint_invalidates_only_that_handle(world):
    a = add_box(world, (0, 0), type=qorvath.STATIC)
    b = add_box(world, (0, -2))
    extra = b.create_circle(0.25, offset=(0, 0.5))
    joint = world.create_joint(qorvath.RevoluteJointDef().initialize(a, b, (0, -1)))
    extra.destroy()
    assert not extra.alive and b.alive and len(b.fixtures) == 1
    world.destroy_joint(joint)
    assert not joint.alive and world.joint_count == 0
    with pytest.raises(qorvath.DestroyedError):
        joint.type


def test_handles_compare_equal_by_object_and_survive_address_reuse(world):
    box = add_box(world, (0, 0))
    assert box == world.bodies[0] and hash(box) == hash(world.bodies[0])
    box.user_data = {"name": "crate"}
    assert world.bodies[0].user_data == {"name": "crate"}
    box.destroy()
    # A new body may take the freed memory; the old handle must not see it.
    fresh = [add_box(world, (i, 0)) for i in range(10)]
    assert not box.alive
    assert all(f.alive and f != box for f in fresh)
    with pytest.raises(qorvath.DestroyedError):
        box.position


def test_destroying_a_joint_coupled_by_a_gear_destroys_the_gear_first(world):
    ground = world.create_body(type=qorvath.STATIC)
    wheel1 = world.create_body(position=(0, 0))
    wheel1.create_circle(1.0)
    wheel2 = world.create_body(position=(3, 0))
    wheel2.create_circle(1.0)
    pin1 = world.create_joint(qorvath.RevoluteJointDef().initialize(ground, wheel1, (0, 0)))
    pin2 = world.create_joint(qorvath.RevoluteJointDef().initialize(ground, wheel2, (3, 0)))
    gear = world.create_joint(qorvath.GearJointDef(joint1=pin1, joint2=pin2, ratio=2.0))
    assert gear.type == "gear" and gear.body_a == wheel1 and gear.body_b == wheel2
    wheel1.angular_velocity = 1.0
    step(world, 10)
    # The gear keeps angle1 + 2 angle2 constant.
    assert wheel1.angle + 2 * wheel2.angle == pytest.approx(0.0, abs=1e-3)
    pin1.destroy()
    assert not gear.alive and pin2.alive and world.joint_count == 1
    step(world, 10)
    # Destroying the ground takes the other pin with it; nothing is left to dangle.
    ground.destroy()
    assert world.joint_count == 0 and not pin2.alive
    step(world, 10)


def test_handles_of_one_world_are_refused_by_another():
    w1, w2 = qorvath.World(), qorvath.World()
    a = add_box(w1, (0, 0))
    b = add_box(w2, (0, 0))
    c = add_box(w2, (1, 0))
    with pytest.raises(ValueError, match="another world"):
        w2.create_joint(qorvath.WeldJointDef(body_a=a, body_b=b))
    with pytest.raises(ValueError, match="another world"):
        w1.destroy_body(b)
    with pytest.raises(ValueError, match="two different bodies"):
        w2.create_joint(qorvath.WeldJointDef(body_a=c, body_b=c))


# Every class of the module, and what Cls.__new__(Cls) must do: refuse (only the module makes these), or give a
# complete default instance (these are made by calling the class).
_MADE_BY_THE_MODULE = ["Body", "Fixture", "Shape", "Joint", "Contact", "ContactImpulse", "_WorldKeeper"]
_MADE_BY_CALLING = {
    "World": lambda w: w.body_count == 0 and w.gravity == (0.0, -10.0) and w.step(1 / 60) is None,
    "Filter": lambda f: (f.category_bits, f.mask_bits, f.group_index) == (1, 0xFFFF, 0),
    "BodyType": None,  # takes a value: refused without one
    "Batch": None,  # takes its worlds: refused without them
    **{name: lambda d: _settings(d) == _settings(type(d)())
       for name in ["RevoluteJointDef", "PrismaticJointDef", "DistanceJointDef", "PulleyJointDef", "MouseJointDef",
                    "GearJointDef", "WheelJointDef", "WeldJointDef", "FrictionJointDef", "RopeJointDef"]},
}


def _settings(definition):
    names = [n for n, v in vars(type(definition)).items() if isinstance(v, property)]
    return {n: getattr(definition, n) for n in names}


def _module_classes():
    return sorted(name for name, value in vars(qorvath._qorvath).items()
                  if isinstance(value, type) and not issubclass(value, BaseException))


def test_the_table_below_names_every_class():
    assert _module_classes() == sorted(_MADE_BY_THE_MODULE + list(_MADE_BY_CALLING))


@pytest.mark.parametrize("name", _module_classes())
def test_no_class_gives_an_instance_that_was_never_built(name):
    cls = getattr(qorvath._qorvath, name)
    check = _MADE_BY_CALLING.get(name)
    if check is None:
        with pytest.raises(TypeError):
            cls.__new__(cls)
        return
    made = cls.__new__(cls)
    assert check(made)
    # Calling __init__ again afterwards changes nothing.
    made.__init__()
    assert check(made)
    with pytest.raises(TypeError):
        type("Derived", (cls,), {})


def test_copying_a_handle_is_refused(world):
    import copy
    body = add_box(world, (0, 0))
    with pytest.raises(TypeError):
        copy.copy(body)


class _Tag:
    """Something weakly referable to put in user data."""

    world: object = None


def _cycle_through_body_user_data(world, tag):
    body = world.create_body()
    tag.body = body
    body.user_data = tag


def _cycle_through_fixture_user_data(world, tag):
    fixture = world.create_body().create_circle(0.5)
    tag.fixture = fixture
    fixture.user_data = tag


def _cycle_through_joint_user_data(world, tag):
    a, b = world.create_body(), world.create_body(position=(1, 0))
    joint = world.create_joint(qorvath.DistanceJointDef().initialize(a, b, (0, 0), (1, 0)))
    tag.joint = joint
    joint.user_data = tag


def _cycle_through_a_destroyed_body(world, tag):
    body = world.create_body()
    tag.body = body
    body.user_data = tag
    body.destroy()


def _cycle_through_a_joint_definition(world, tag):
    body = world.create_body()
    tag.definition = qorvath.RevoluteJointDef(body_a=body)
    body.user_data = tag


class _Listener:
    def __init__(self, world, tag):
        self.world = world
        self.tag = tag

    def post_solve(self, contact, impulse):
        pass


def _cycle_through_a_listener(world, tag):
    world.contact_listener = _Listener(world, tag)


def _cycle_through_a_kept_contact(world, tag):
    add_ground(world)
    body = add_box(world, (0, 0.45))

    class Keep:
        def begin(self, contact):
            body.user_data = (tag, contact)

    world.contact_listener = Keep()
    tag.world = world
    step(world)
    world.contact_listener = None
    assert body.user_data[0] is tag


@pytest.mark.parametrize("make_cycle", [
    _cycle_through_body_user_data, _cycle_through_fixture_user_data, _cycle_through_joint_user_data,
    _cycle_through_a_destroyed_body, _cycle_through_a_joint_definition, _cycle_through_a_listener,
    _cycle_through_a_kept_contact,
], ids=lambda f: f.__name__[1:])
def test_a_world_in_a_cycle_is_collected(make_cycle):
    world = qorvath.World()
    for i in range(20):
        add_box(world, (3 * i, 5))
    tag = _Tag()
    tag.world = world
    make_cycle(world, tag)
    gone = weakref.ref(tag)
    del world, tag
    gc.collect()
    assert gone() is None


def test_collection_keeps_what_is_still_reachable():
    world = qorvath.World()
    body = world.create_body()
    body.user_data = {"me": body}
    fixture = body.create_circle(0.5)
    fixture.user_data = [fixture]
    again = world.bodies[0]
    del body, fixture
    gc.collect()
    assert again.user_data["me"] == again and again.fixtures[0].user_data[0] == again.fixtures[0]
    step(world, 10)
    assert again.position[1] < 0


def test_handles_compare_unequal_to_anything_that_is_not_the_same_handle(world):
    body = world.create_body()
    other = world.create_body()
    fixture = body.create_circle(0.5)
    joint = world.create_joint(qorvath.DistanceJointDef().initialize(body, other, (0, 0), (1, 0)))
    for handle in (body, fixture, joint):
        for stranger in (None, 0, "body", (0, 0), object(), other, world):
            if stranger is handle:
                continue
            assert not (handle == stranger), (handle, stranger)
            assert handle != stranger, (handle, stranger)
        assert handle == handle and not (handle != handle)
    assert not (body == fixture) and body != fixture and fixture != joint
    assert None not in world.bodies and body in world.bodies
    assert world.bodies[0] == world.bodies[0]
