"""Stepping, batches, JSON and snapshots run without the GIL: other Python threads run meanwhile, and cannot race the world."""

import threading

import pytest

import qorvath
from conftest import DT, add_box, add_ground

# The reader's notes on the documents these tests read back are expected.
pytestmark = pytest.mark.filterwarnings("ignore::qorvath.SerializerWarning")


def heavy_world():
    """A few hundred boxes in a pile: each step takes long enough for another thread to be seen running in it."""
    world = qorvath.World(gravity=(0, -10))
    add_ground(world)
    for row in range(20):
        for column in range(15):
            add_box(world, (-7.5 + column + 0.1 * (row % 2), 0.5 + 1.05 * row), 0.45, 0.45)
    return world


def probe_while(run, probe):
    """Runs run() on another thread and, until it ends, calls probe(); the texts of the LockedErrors it raised."""
    seen = []
    errors = []

    def target():
        try:
            run()
        except Exception as error:  # noqa: BLE001 - reported below
            errors.append(error)

    thread = threading.Thread(target=target)
    thread.start()
    while thread.is_alive():
        try:
            probe()
        except qorvath.LockedError as error:
            seen.append(str(error))
    thread.join()
    assert errors == []
    return seen


CALLS = [
    ("step", lambda world: [world.step(DT) for _ in range(40)]),
    ("batch", lambda world: qorvath.Batch([world], threads=2).step(40)),
    ("to_json", lambda world: [world.to_json() for _ in range(10)]),
    ("snapshot", lambda world: [world.snapshot() for _ in range(300)]),
    ("restore", lambda world: [world.restore(data) for data in [world.snapshot()] * 300]),
]


@pytest.mark.parametrize("name, call", CALLS, ids=[c[0] for c in CALLS])
def test_another_thread_runs_during_the_call_and_is_refused_changes(name, call):
    world = heavy_world()
    seen = probe_while(lambda: call(world), lambda: setattr(world, "contact_listener", None))
    # Had the call kept the GIL, this thread could only have run between calls, when the world is free.
    assert seen, f"no other thread ran inside {name}"
    assert set(seen) == {"cannot change the contact listener while another thread steps or saves the world"}
    # Free again afterwards.
    world.contact_listener = None
    world.step(DT)


def test_a_step_on_another_thread_during_save_and_restore_is_refused():
    world = heavy_world()
    for _ in range(5):
        world.step(DT)
    data = world.snapshot()

    refused = []

    def save_and_restore():
        # A probing step that got in between two calls refuses them in turn while it runs.
        for call in [world.snapshot, lambda: world.restore(data)] * 150:
            try:
                call()
            except qorvath.LockedError as error:
                refused.append(str(error))

    seen = probe_while(save_and_restore, lambda: world.step(DT))
    assert seen, "no step was tried inside a save or a restore"
    assert set(seen) == {"cannot step the world while another thread steps or saves the world"}
    assert set(refused) <= {f"cannot {action} the world while another thread steps or saves the world"
                            for action in ("snapshot", "restore")}
    # Whatever steps got in between the calls, the world still rewinds and steps on as a fresh copy does.
    world.restore(data)
    fresh = qorvath.World.from_snapshot(data)
    for _ in range(10):
        world.step(DT)
        fresh.step(DT)
    assert world.hash() == fresh.hash()


def test_worlds_made_from_a_snapshot_on_threads_step_on_to_the_same_bits():
    source = heavy_world()
    for _ in range(5):
        source.step(DT)
    data = source.snapshot()
    for _ in range(10):
        source.step(DT)
    worlds: list = [None] * 4

    def make_and_step(i):
        worlds[i] = qorvath.World.from_snapshot(data)
        for _ in range(10):
            worlds[i].step(DT)

    threads = [threading.Thread(target=make_and_step, args=(i,)) for i in range(4)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert [world.hash() for world in worlds] == [source.hash()] * 4


def test_a_batch_stepping_on_another_thread_refuses_to_be_used_or_changed():
    worlds = [heavy_world(), heavy_world()]
    batch = qorvath.Batch(worlds, threads=2)
    spare = heavy_world()
    seen = probe_while(lambda: batch.step(30), lambda: batch.hashes())
    assert set(seen) == {"cannot use a batch while another thread steps it"}
    seen = probe_while(lambda: batch.step(30), lambda: batch.replace(1, spare))
    assert set(seen) == {"cannot replace a world while another thread steps the batch"}


def test_threads_stepping_their_own_worlds_reach_the_bits_of_one_thread():
    count = 4
    expected = []
    for _ in range(count):
        world = qorvath.scenes.create("pyramid")
        for _ in range(60):
            world.step(DT)
        expected.append(world.hash())
    worlds = [qorvath.scenes.create("pyramid") for _ in range(count)]

    def run(world):
        for _ in range(60):
            world.step(DT)

    threads = [threading.Thread(target=run, args=(world,)) for world in worlds]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert [world.hash() for world in worlds] == expected


def test_python_listeners_still_hear_every_contact_when_stepped_from_threads():
    class Counter:
        def __init__(self):
            self.begins = 0
            self.post_solves = 0

        def begin(self, contact):
            self.begins += 1
            assert contact.touching

        def post_solve(self, contact, impulse):
            self.post_solves += 1

    def build():
        world = qorvath.World(gravity=(0, -10), threads=2)
        add_ground(world)
        for i in range(8):
            add_box(world, (0, 0.5 + 1.1 * i))
        return world

    reference = build()
    heard = Counter()
    reference.contact_listener = heard
    for _ in range(120):
        reference.step(DT)

    worlds = [build() for _ in range(3)]
    counters = [Counter() for _ in worlds]
    for world, counter in zip(worlds, counters):
        world.contact_listener = counter
    threads = [threading.Thread(target=lambda w=w: [w.step(DT) for _ in range(120)]) for w in worlds]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert [(c.begins, c.post_solves) for c in counters] == [(heard.begins, heard.post_solves)] * 3
    assert [w.hash() for w in worlds] == [reference.hash()] * 3


def test_an_exception_in_a_listener_on_a_thread_comes_out_of_that_threads_step():
    world = qorvath.World(gravity=(0, -10))
    add_ground(world)
    add_box(world, (0, 0.55))

    class Raiser:
        def begin(self, contact):
            raise KeyError("from the listener")

    world.contact_listener = Raiser()
    caught = []

    def run():
        try:
            for _ in range(30):
                world.step(DT)
        except KeyError as error:
            caught.append(error)

    thread = threading.Thread(target=run)
    thread.start()
    thread.join()
    assert len(caught) == 1 and not world.locked
    world.contact_listener = None
    world.step(DT)


def test_json_read_on_threads_gives_the_same_worlds():
    text = heavy_world().to_json()
    worlds: list = [None] * 4

    def read(i):
        worlds[i] = qorvath.World.from_json(text)

    threads = [threading.Thread(target=read, args=(i,)) for i in range(4)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    # A world read back lists its bodies in reverse, so compare with one read on this thread.
    assert {world.to_json() for world in worlds} == {qorvath.World.from_json(text).to_json()}
