"""Contact listeners, box queries and ray casts with Python callables."""

import pytest

import qorvath
from conftest import add_box, add_circle, add_ground, step


class Recorder:
    """Writes every contact event with its fixtures' bodies."""

    def __init__(self, names):
        self.names = names
        self.events = []
        self.normals = []

    def _pair(self, contact):
        return frozenset((self.names[contact.fixture_a.body], self.names[contact.fixture_b.body]))

    def begin(self, contact):
        self.events.append(("begin", self._pair(contact), contact.touching))
        self.normals.append(contact.normal)

    def end(self, contact):
        self.events.append(("end", self._pair(contact), contact.touching))

    def pre_solve(self, contact):
        self.events.append(("pre_solve", self._pair(contact), len(contact.points)))

    def post_solve(self, contact, impulse):
        self.events.append(("post_solve", self._pair(contact), impulse.normal_impulses))


def test_contact_events_come_in_order_begin_pre_solve_post_solve_end(world):
    ground = add_ground(world)
    ball = add_circle(world, (0, 1.0), 0.5, restitution=0.0)
    ball.velocity = (0, -2)
    recorder = Recorder({ground: "ground", ball: "ball"})
    world.contact_listener = recorder
    step(world, 30)
    # Lift the ball off: the contact ends.
    ball.position = (0, 5)
    ball.velocity = (0, 0)
    step(world, 1)

    kinds = [e[0] for e in recorder.events]
    assert kinds[0] == "begin"
    assert kinds[-1] == "end"
    assert kinds.count("begin") == 1 and kinds.count("end") == 1
    # Between them, each step solves the contact once: pre-solve then post-solve.
    middle = kinds[1:-1]
    assert middle and middle == ["pre_solve", "post_solve"] * (len(middle) // 2)
    assert all(e[1] == frozenset(("ground", "ball")) for e in recorder.events)
    assert recorder.events[0][2] is True
    # The ground's normal points up into the ball (or down, as seen from the ball first).
    assert abs(recorder.normals[0][1]) == pytest.approx(1.0, abs=1e-6)
    # The ball pressing on the ground gets positive normal impulses, one per manifold point.
    post = [e for e in recorder.events if e[0] == "post_solve"]
    assert all(len(e[2]) == 1 and e[2][0] >= 0 for e in post)
    assert post[-1][2][0] > 0


def test_a_listener_may_leave_out_methods_and_may_be_removed(world):
    add_ground(world)
    add_circle(world, (0, 0.5), 0.5)

    class OnlyBegin:
        count = 0

        def begin(self, contact):
            OnlyBegin.count += 1

    world.contact_listener = OnlyBegin()
    step(world, 5)
    assert OnlyBegin.count == 1
    world.contact_listener = None
    assert world.contact_listener is None
    step(world, 5)


def test_pre_solve_can_switch_a_contact_off_so_the_box_falls_through(world):
    add_ground(world)
    box = add_box(world, (0, 1))

    class Ghost:
        def pre_solve(self, contact):
            contact.enabled = False

    world.contact_listener = Ghost()
    step(world, 60)
    assert box.position[1] < -1


def test_a_contact_kept_past_its_callback_raises_instead_of_reading_freed_memory(world):
    add_ground(world)
    add_circle(world, (0, 0.5), 0.5)
    kept = []

    class Keeper:
        def begin(self, contact):
            kept.append(contact)

    world.contact_listener = Keeper()
    step(world, 2)
    assert kept
    with pytest.raises(qorvath.DestroyedError, match="only inside the callback"):
        kept[0].fixture_a


def test_an_exception_in_a_listener_comes_out_of_step_and_the_world_stays_usable(world):
    add_ground(world)
    box = add_box(world, (0, 0.5))

    class Failing:
        calls = 0

        def begin(self, contact):
            Failing.calls += 1
            raise ValueError("from the listener")

        def pre_solve(self, contact):
            Failing.calls += 1

    world.contact_listener = Failing()
    with pytest.raises(ValueError, match="from the listener"):
        step(world)
    # Nothing more was called after the failure in that step, and the world is unlocked again.
    assert Failing.calls == 1
    assert world.locked is False
    world.contact_listener = None
    step(world, 120)
    assert abs(box.position[1] - 0.5) < 0.02


@pytest.mark.parametrize(
    "lower, upper, expected",
    [
        ((-1, -1), (1, 1), {"a"}),
        ((-1, -1), (6, 1), {"a", "b"}),
        ((10, 10), (11, 11), set()),
        ((4.4, -0.1), (4.6, 0.1), {"b"}),  # touches b's box only
    ],
)
def test_query_aabb_finds_fixtures_whose_boxes_overlap(world, lower, upper, expected):
    a = add_box(world, (0, 0), type=qorvath.STATIC)
    b = add_circle(world, (5, 0), 0.5, type=qorvath.STATIC)
    names = {a: "a", b: "b"}
    found = {names[f.body] for f in world.query_aabb(lower, upper)}
    assert found == expected
    seen = []
    assert world.query_aabb(lower, upper, lambda f: seen.append(names[f.body])) is None
    assert set(seen) == expected


def test_a_query_callback_returning_false_stops_the_query(world):
    for i in range(5):
        add_box(world, (2 * i, 0), type=qorvath.STATIC)
    seen = []

    def first_only(fixture):
        seen.append(fixture)
        return False

    world.query_aabb((-10, -10), (20, 10), first_only)
    assert len(seen) == 1


def test_a_query_callback_exception_propagates(world):
    add_box(world, (0, 0), type=qorvath.STATIC)

    def fail(fixture):
        raise KeyError("query")

    with pytest.raises(KeyError):
        world.query_aabb((-1, -1), (1, 1), fail)


def test_ray_cast_reports_hits_and_honours_clipping(world):
    near = add_box(world, (2, 0), type=qorvath.STATIC)
    far = add_box(world, (6, 0), type=qorvath.STATIC)
    hits = world.ray_cast((0, 0), (10, 0))
    by_body = {h[0].body: h for h in hits}
    assert set(by_body) == {near, far}
    fixture, point, normal, fraction = by_body[near]
    assert point == pytest.approx((1.5, 0.0), abs=1e-5)
    assert normal == pytest.approx((-1.0, 0.0), abs=1e-6)
    assert fraction == pytest.approx(0.15, abs=1e-6)

    # The closest hit: clip the ray at every hit; the last report is the nearest.
    closest = []

    def clip(fixture, point, normal, fraction):
        closest.append((fixture.body, fraction))
        return fraction

    world.ray_cast((0, 0), (10, 0), clip)
    assert min(closest, key=lambda c: c[1])[0] == near

    # Stopping at the first report gives exactly one.
    stops = []

    def stop(*hit):
        stops.append(hit)
        return 0.0

    world.ray_cast((0, 0), (10, 0), stop)
    assert len(stops) == 1


@pytest.mark.parametrize("answer", [2.0, -0.5, float("nan")])
def test_a_ray_cast_callback_answer_outside_the_convention_raises(world, answer):
    add_box(world, (2, 0), type=qorvath.STATIC)
    with pytest.raises(ValueError, match="answers"):
        world.ray_cast((0, 0), (10, 0), lambda *hit: answer)
