"""Changes asked for while the world steps raise LockedError and leave the world intact."""

import pytest

import qorvath
from conftest import add_box, add_ground, step

LOCKED_ACTIONS = [
    ("create a body", lambda w, b: w.create_body()),
    ("destroy a body", lambda w, b: b.destroy()),
    ("create a fixture", lambda w, b: b.create_circle(0.1)),
    ("destroy a fixture", lambda w, b: b.fixtures[0].destroy()),
    ("create a joint", lambda w, b: w.create_joint(qorvath.WeldJointDef(body_a=w.bodies[0], body_b=b))),
    ("move a body", lambda w, b: setattr(b, "position", (0, 3))),
    ("move bodies", lambda w, b: w.set_transforms(w.transforms())),
    ("change a body's type", lambda w, b: setattr(b, "type", qorvath.STATIC)),
    ("step the world", lambda w, b: w.step(1 / 60)),
    ("dump the world", lambda w, b: w.dump()),
    ("save the world", lambda w, b: w.to_json()),
    ("change the contact listener", lambda w, b: setattr(w, "contact_listener", None)),
]


def inside_contact_callback(world, attempt):
    class Meddler:
        def begin(self, contact):
            assert world.locked
            attempt()

    world.contact_listener = Meddler()
    step(world, 2)
    world.contact_listener = None


def inside_query_callback(world, attempt):
    world.query_aabb((-1, -1), (1, 1), lambda fixture: attempt())


def inside_ray_cast_callback(world, attempt):
    world.ray_cast((0, 5), (0, -5), lambda *hit: attempt())


CALLBACKS = [inside_contact_callback, inside_query_callback, inside_ray_cast_callback]


@pytest.mark.parametrize("inside", CALLBACKS, ids=["contact", "query", "ray-cast"])
@pytest.mark.parametrize("message, action", LOCKED_ACTIONS, ids=[a[0] for a in LOCKED_ACTIONS])
def test_a_change_from_a_callback_raises_locked_error_and_corrupts_nothing(world, inside, message, action):
    add_ground(world)
    box = add_box(world, (0, 0.5))
    caught = []

    def attempt():
        try:
            action(world, box)
        except qorvath.LockedError as error:
            caught.append(str(error))
        return 0.0

    inside(world, attempt)
    assert caught and set(caught) == {f"cannot {message} while the world is locked (inside step or a callback)"}
    assert world.body_count == 2 and world.joint_count == 0 and len(box.fixtures) == 1
    assert world.contact_listener is None
    # Unlocked again afterwards: the same change now works.
    action(world, box)
    step(world, 1)


def test_an_uncaught_locked_error_in_a_callback_comes_out_of_step(world):
    add_ground(world)
    add_box(world, (0, 0.5))

    class Creator:
        def begin(self, contact):
            world.create_body()

    world.contact_listener = Creator()
    with pytest.raises(qorvath.LockedError, match="create a body"):
        step(world)
    assert world.body_count == 2 and not world.locked


def test_reading_and_queries_work_inside_a_callback(world):
    add_ground(world)
    box = add_box(world, (0, 0.5))
    seen = {}

    class Reader:
        def begin(self, contact):
            seen["position"] = box.position
            seen["rows"] = world.transforms().shape
            seen["found"] = len(world.query_aabb((-1, -1), (1, 1)))
            box.velocity = (0, 0)

    world.contact_listener = Reader()
    step(world, 2)
    assert seen["rows"] == (2, 3) and seen["found"] == 2


DESTRUCTIONS = [
    ("destroy", lambda w, b: b.destroy()),
    ("destroy_body", lambda w, b: w.destroy_body(b)),
    ("destroy_fixture", lambda w, b: b.fixtures[0].destroy()),
    ("deactivate", lambda w, b: setattr(b, "active", False)),
    ("make_static", lambda w, b: setattr(b, "type", qorvath.STATIC)),
]


@pytest.mark.parametrize("name, destroy", DESTRUCTIONS, ids=[d[0] for d in DESTRUCTIONS])
def test_contacts_ended_by_a_change_call_end_and_changes_from_it_are_refused(world, name, destroy):
    ground = add_ground(world)
    box = add_box(world, (0, 0.5))
    step(world, 2)
    ended, refused = [], []

    class Meddler:
        def end(self, contact):
            ended.append(contact.fixture_a.body in (ground, box))
            for attempt in (lambda: ground.destroy(), lambda: world.create_body(), lambda: world.step(1 / 60)):
                try:
                    attempt()
                except qorvath.LockedError:
                    refused.append(True)

    world.contact_listener = Meddler()
    destroy(world, box)
    assert ended == [True] and refused == [True, True, True]
    assert ground.alive and world.body_count == (1 if name.startswith("destroy_b") or name == "destroy" else 2)
    step(world, 10)


def test_an_exception_from_end_during_a_destruction_comes_out_of_it(world):
    add_ground(world)
    box = add_box(world, (0, 0.5))
    step(world, 2)

    class Failing:
        def end(self, contact):
            raise RuntimeError("from end")

    world.contact_listener = Failing()
    with pytest.raises(RuntimeError, match="from end"):
        box.destroy()
    # The destruction itself completed.
    assert not box.alive and world.body_count == 1
    world.contact_listener = None
    step(world, 10)
