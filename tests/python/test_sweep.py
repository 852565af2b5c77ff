"""Sweeps: every job's result in job order, the same bits here and on a Dask cluster that loses a worker."""

import logging
import os
import sys

import cloudpickle
import pytest

import qorvath
from qorvath import sweep

# The reader's notes on the documents these tests read back are expected.
pytestmark = pytest.mark.filterwarnings("ignore::qorvath.SerializerWarning")

# The builders below travel to the cluster's workers by value: the workers cannot import this test file.
cloudpickle.register_pickle_by_value(sys.modules[__name__])


def ramp(friction, angle=0.3):
    """A box on a tilted plank: how far it slides depends on the friction."""
    world = qorvath.World(gravity=(0, -10))
    plank = world.create_body(type=qorvath.STATIC, angle=-angle)
    plank.create_box(10, 0.1, friction=friction)
    box = world.create_body(position=(-4, 2.5), angle=-angle)
    box.create_box(0.3, 0.3, density=1.0, friction=friction)
    return world


def slide(world):
    """How far right the box went."""
    return world.bodies[1].position[0]


def not_a_world():
    return 42


def document():
    return ramp(0.2).to_json()


def snapshot_of(scene, steps):
    """The scene's world after steps steps, as snapshot bytes."""
    world = qorvath.scenes.create(scene)
    for _ in range(steps):
        world.step(1.0 / 60.0, 8, 3)
    return world.snapshot()


def jobs():
    return [
        sweep.Job("bridge", steps=120),
        sweep.Job("car", steps=90, settings={"gravity": (0.0, -5.0)}),
        sweep.Job(44, steps=60),  # an index
        sweep.Job(document(), steps=100),
        sweep.Job("no-such-scene"),
        *[sweep.Job(ramp, steps=150, parameters={"friction": f}) for f in (0.05, 0.2, 0.6)],
        sweep.Job(not_a_world),
        sweep.Job("pyramid", steps=80, settings={"solver": "wide", "warm_starting": False}),
        sweep.Job(snapshot_of("car", 25), steps=40),
    ]


def alone(job):
    """The job run by hand, as a reader of the sweep module would write it."""
    if callable(job.world):
        world = job.world(**job.parameters)
    elif isinstance(job.world, str) and job.world.startswith("{"):
        world = qorvath.World.from_json(job.world)
    elif isinstance(job.world, bytes):
        world = qorvath.World.from_snapshot(job.world)
    else:
        world = qorvath.scenes.create(job.world)
    for name, value in job.settings.items():
        setattr(world, name, value)
    for _ in range(job.steps):
        world.step(job.dt, job.velocity_iterations, job.position_iterations)
    return world.hash(), slide(world)


FAILING = {4: KeyError, 8: TypeError}


@pytest.fixture(scope="module")
def expected():
    return {i: alone(job) for i, job in enumerate(jobs()) if i not in FAILING}


def check(results, expected):
    assert [r.index for r in results] == list(range(len(jobs())))
    for result in results:
        if result.index in FAILING:
            assert isinstance(result.error, FAILING[result.index]) and result.hash is None
        else:
            assert result.ok, result.error
            assert (result.hash, result.metrics["slide"]) == expected[result.index]


@pytest.mark.parametrize("threads", [0, 1, 2, 4])
def test_a_sweep_here_gives_every_job_the_bits_it_reaches_alone(expected, threads):
    results = sweep.run(jobs(), metrics=[slide, "body_count"], threads=threads, group_size=4, progress=False)
    check(results, expected)
    assert results[5].metrics["body_count"] == 2


def test_friction_orders_the_slides():
    results = sweep.run([sweep.Job(ramp, steps=150, parameters={"friction": f}) for f in (0.05, 0.2, 0.6)],
                        metrics=[slide])
    slides = [r.metrics["slide"] for r in results]
    # Less friction, farther: a physical check beside the exact ones.
    assert slides[0] > slides[1] > slides[2]


@pytest.mark.parametrize("threads", [0, 2])
def test_snapshot_jobs_reach_the_hashes_of_worlds_never_interrupted(threads):
    # Snapshots taken part way through, each swept on to 90 steps in all, beside the same scenes stepped 90 alone.
    cases = [("pyramid", 10), ("pyramid", 60), ("dominos", 30), ("bridge", 0), ("car", 89)]
    expected = []
    for scene, _ in cases:
        world = qorvath.scenes.create(scene)
        for _ in range(90):
            world.step(1.0 / 60.0, 8, 3)
        expected.append(world.hash())
    jobs = [sweep.Job(snapshot_of(scene, taken), steps=90 - taken) for scene, taken in cases]
    results = sweep.run(jobs, threads=threads, progress=False)
    assert [r.error for r in results] == [None] * len(cases)
    assert [r.hash for r in results] == expected


def test_kept_worlds_are_snapshots_that_step_on_bit_for_bit():
    job = sweep.Job("dominos", steps=30, keep_world=True)
    result = sweep.run([job], metrics=["kinetic_energy", "awake_count", "contact_count"])[0]
    assert isinstance(result.world, bytes)
    world = qorvath.World.from_snapshot(result.world)
    assert world.hash() == result.hash
    alone = qorvath.scenes.create("dominos")
    for _ in range(50):
        alone.step(job.dt, 8, 3)
    for _ in range(20):
        world.step(job.dt, 8, 3)
    assert world.hash() == alone.hash()
    assert result.metrics["kinetic_energy"] >= 0 and result.metrics["awake_count"] >= 1


BAD_JOBS = [
    ("a World itself", lambda: sweep.Job(qorvath.World()), TypeError),
    ("parameters for a scene", lambda: sweep.Job("bridge", parameters={"x": 1}), TypeError),
    ("an unknown setting", lambda: sweep.Job("bridge", settings={"colour": 1}), AttributeError),
    ("negative steps", lambda: sweep.Job("bridge", steps=-1), ValueError),
    ("a float for a world", lambda: sweep.Job(1.5), TypeError),
]


@pytest.mark.parametrize("case, make, error", BAD_JOBS, ids=[c[0] for c in BAD_JOBS])
def test_a_bad_job_is_that_jobs_error(case, make, error):
    results = sweep.run([make(), sweep.Job("web", steps=10)])
    assert isinstance(results[0].error, error)
    assert results[1].ok


def test_a_bad_metric_is_refused_before_any_job_runs():
    with pytest.raises(KeyError):
        sweep.run([sweep.Job("web")], metrics=["no-such-metric"])


def dies_once(marker, friction):
    """Kills the worker process running it the first time it is called, mid-run; a rerun goes through."""
    if not os.path.exists(marker):
        with open(marker, "w"):
            pass
        os._exit(1)
    return ramp(friction)


@pytest.mark.filterwarnings("ignore::DeprecationWarning")  # Debian's tornado, inside distributed
def test_a_local_cluster_that_loses_a_worker_mid_run_gives_every_result(expected, tmp_path):
    distributed = pytest.importorskip("distributed")
    marker = str(tmp_path / "died")
    with distributed.LocalCluster(n_workers=3, threads_per_worker=1, processes=True, host="127.0.0.1",
                                  dashboard_address=None, worker_dashboard_address=None,
                                  silence_logs=logging.CRITICAL) as cluster, distributed.Client(cluster) as client:
        every = jobs()
        dying = sweep.Job(dies_once, steps=150, parameters={"marker": marker, "friction": 0.05})
        results = sweep.run(every[:5] + [dying] + every[6:], client=client, metrics=[slide], timeout=120)
        assert os.path.exists(marker), "no worker died"
        check(results, expected)
