"""Sweeps: many worlds, each built, set up, stepped and measured, in this process or on a Dask cluster.

    jobs = [qorvath.sweep.Job(build_ramp, steps=600, parameters={"friction": f}) for f in frictions]
    results = qorvath.sweep.run(jobs, metrics=["kinetic_energy", measure_slide])        # here, on worker threads
    results = qorvath.sweep.run(jobs, client=dask_client, metrics=[...])                # on a dask.distributed cluster

A job's world is a catalog scene (its name, title or index), a JSON document (text starting with "{"), a snapshot
(bytes, from World.snapshot()) or a picklable function that returns a World (called with the job's parameters as
keywords). The results come back in job order, one per job: its world hash, its metrics, its final world saved if
asked (as a snapshot), or the exception that job raised (the other jobs still finish).

Without a client everything runs in this process, the worlds stepped together on a Batch: nothing beyond numpy is
needed. With a client each job is a Dask task: a worker that dies mid-run is replaced by its nanny and the scheduler
runs its jobs again elsewhere, and since every job is deterministic the results are the same bits either way.
"""

import dataclasses
import numbers
import sys
import time
from typing import Any, Dict, Optional

from ._qorvath import Batch, World

__all__ = ["Job", "Result", "run", "run_job", "METRICS"]


@dataclasses.dataclass
class Job:
    """One world to build and step.

    world: a scene name, title or index; a JSON document text; snapshot bytes; or a function returning a World.
    settings: World attributes set before stepping (gravity, solver, warm_starting, allow_sleeping, ...).
    parameters: keyword arguments of the builder function (any other source takes none).
    keep_world: also return the final world as its snapshot (bytes; World.from_snapshot() steps on from it).
    """

    world: Any
    steps: int = 600
    dt: float = 1.0 / 60.0
    velocity_iterations: int = 8
    position_iterations: int = 3
    settings: Dict[str, Any] = dataclasses.field(default_factory=dict)
    parameters: Dict[str, Any] = dataclasses.field(default_factory=dict)
    keep_world: bool = False


@dataclasses.dataclass
class Result:
    """What one job gave: its hash and metrics, or the error it raised."""

    index: int
    hash: Optional[int] = None
    metrics: Dict[str, Any] = dataclasses.field(default_factory=dict)
    world: Optional[Any] = None
    error: Optional[BaseException] = None

    @property
    def ok(self):
        """True when the job ran to its end."""
        return self.error is None


def _body_count(world):
    return world.body_count


def _contact_count(world):
    return world.contact_count


def _awake_count(world):
    return sum(1 for body in world.bodies if body.awake)


def _kinetic_energy(world):
    """Translational and rotational kinetic energy of every body, in joules."""
    energy = 0.0
    for body in world.bodies:
        vx, vy = body.velocity
        cx, cy = body.local_center
        central_inertia = body.inertia - body.mass * (cx * cx + cy * cy)
        energy += 0.5 * body.mass * (vx * vx + vy * vy) + 0.5 * central_inertia * body.angular_velocity ** 2
    return energy


def _lowest_y(world):
    return min((body.position[1] for body in world.bodies), default=float("nan"))


def _highest_y(world):
    return max((body.position[1] for body in world.bodies), default=float("nan"))


METRICS = {
    "body_count": _body_count,
    "contact_count": _contact_count,
    "awake_count": _awake_count,
    "kinetic_energy": _kinetic_energy,
    "lowest_y": _lowest_y,
    "highest_y": _highest_y,
}


def _metric_functions(metrics):
    """(name, function) pairs from metric names of METRICS and functions of a world (named after themselves)."""
    chosen = []
    for metric in metrics:
        if isinstance(metric, str):
            if metric not in METRICS:
                raise KeyError(f"no metric named {metric!r}: the named ones are {sorted(METRICS)}")
            chosen.append((metric, METRICS[metric]))
        elif callable(metric):
            chosen.append((getattr(metric, "__name__", repr(metric)), metric))
        else:
            raise TypeError(f"a metric is a name or a function of a world, not {type(metric).__name__}")
    return chosen


def _build(job):
    """The job's world, set up and not yet stepped."""
    source = job.world
    if job.parameters and not callable(source):
        raise TypeError("parameters are for a builder function; this job's world is not one")
    if isinstance(source, World):
        raise TypeError("a job's world travels as a scene, a JSON document, snapshot bytes or a builder function, "
                        "not as a World: save it with World.snapshot() or World.to_json()")
    if callable(source):
        world = source(**job.parameters)
        if not isinstance(world, World):
            raise TypeError(f"the builder returned {type(world).__name__}, not a World")
    elif isinstance(source, (bytes, bytearray, memoryview)):
        world = World.from_snapshot(bytes(source))
    elif isinstance(source, str) and source.lstrip().startswith("{"):
        world = World.from_json(source)
    elif isinstance(source, (str, numbers.Integral)) and not isinstance(source, bool):
        from . import scenes

        world = scenes.create(source)
    else:
        raise TypeError(f"a job's world is a scene, a JSON document, snapshot bytes or a builder function, "
                        f"not {type(source).__name__}")
    for name, value in job.settings.items():
        if name.startswith("_") or not hasattr(World, name):
            raise AttributeError(f"World has no setting {name!r}")
        setattr(world, name, value)
    return world


def _check_steps(job):
    if isinstance(job.steps, bool) or not isinstance(job.steps, numbers.Integral) or job.steps < 0:
        raise ValueError(f"steps must be a whole number, not negative: {job.steps!r}")


def _finish(index, job, world, metric_functions):
    result = Result(index=index, hash=world.hash())
    for name, function in metric_functions:
        result.metrics[name] = function(world)
    if job.keep_world:
        result.world = world.snapshot()
    return result


def run_job(job, metrics=(), index=0):
    """Runs one job here, alone: its Result, with the error it raised in place of a hash."""
    try:
        metric_functions = _metric_functions(metrics)
        _check_steps(job)
        world = _build(job)
        for _ in range(job.steps):
            world.step(job.dt, job.velocity_iterations, job.position_iterations)
        return _finish(index, job, world, metric_functions)
    except Exception as error:  # noqa: BLE001 - a job's error is its result
        return Result(index=index, error=error)


def _progress(total, progress):
    """A tqdm bar on standard error, or None: progress=None shows one when standard error is a terminal."""
    if progress is None:
        progress = total > 1 and hasattr(sys.stderr, "isatty") and sys.stderr.isatty()
    if not progress:
        return None
    try:
        from tqdm import tqdm
    except ImportError:
        return None
    return tqdm(total=total, unit="job", file=sys.stderr)


def _run_here(jobs, metric_functions, threads, bar, group_size):
    """Builds the jobs' worlds group by group and steps each group's worlds of equal stepping on one Batch."""
    results = [None] * len(jobs)
    for start in range(0, len(jobs), group_size):
        built = {}
        for index in range(start, min(start + group_size, len(jobs))):
            try:
                _check_steps(jobs[index])
                built[index] = _build(jobs[index])
            except Exception as error:  # noqa: BLE001
                results[index] = Result(index=index, error=error)
        # A world with a Python contact listener steps alone (a batch refuses it); the rest by their stepping.
        batches = {}
        for index, world in built.items():
            job = jobs[index]
            key = (job.steps, job.dt, job.velocity_iterations, job.position_iterations)
            if world.contact_listener is not None:
                key = ("alone", index)
            batches.setdefault(key, []).append(index)
        for key, indices in batches.items():
            job = jobs[indices[0]]
            try:
                if key[0] == "alone":
                    for _ in range(job.steps):
                        built[indices[0]].step(job.dt, job.velocity_iterations, job.position_iterations)
                else:
                    Batch([built[i] for i in indices], threads=threads).step(
                        job.steps, job.dt, job.velocity_iterations, job.position_iterations)
            except Exception as error:  # noqa: BLE001
                for i in indices:
                    results[i] = Result(index=i, error=error)
                continue
            for i in indices:
                try:
                    results[i] = _finish(i, jobs[i], built[i], metric_functions)
                except Exception as error:  # noqa: BLE001
                    results[i] = Result(index=i, error=error)
        if bar is not None:
            bar.update(min(start + group_size, len(jobs)) - start)
    return results


def run(jobs, client=None, metrics=(), threads=0, progress=None, retries=2, group_size=64, timeout=None):
    """Runs every job and returns their Results in job order.

    client: a dask.distributed.Client to run the jobs on its cluster, one task per job; None runs them here,
    group_size worlds at a time stepped together on a Batch of threads workers. metrics: names of METRICS or
    functions of the final world (picklable for a cluster). progress: a tqdm bar on standard error (None: when it is
    a terminal). retries: how many times Dask runs a job again whose task itself failed (a job's own exception is
    its result and is not retried; a worker that dies has its jobs run again by the scheduler in any case).
    timeout: seconds a cluster run may take in all, after which the jobs not back yet come back as TimeoutError.
    """
    jobs = [job if isinstance(job, Job) else Job(job) for job in jobs]
    metric_functions = _metric_functions(metrics)  # a bad metric is the caller's error, raised here
    bar = _progress(len(jobs), progress)
    try:
        if client is None:
            return _run_here(jobs, metric_functions, threads, bar, max(1, int(group_size)))
        return _run_on(client, jobs, list(metrics), retries, bar, timeout)
    finally:
        if bar is not None:
            bar.close()


def _run_on(client, jobs, metrics, retries, bar, timeout):
    from distributed import wait

    futures = client.map(run_job, jobs, [metrics] * len(jobs), range(len(jobs)), pure=False, retries=retries)
    index_of = {future.key: index for index, future in enumerate(futures)}
    results = [None] * len(jobs)
    pending = set(futures)
    deadline = None if timeout is None else time.monotonic() + timeout
    while pending:
        remaining = None if deadline is None else max(0.0, deadline - time.monotonic())
        try:
            done, pending = wait(pending, timeout=remaining, return_when="FIRST_COMPLETED")
        except TimeoutError as error:
            client.cancel(list(pending))
            for future in pending:
                results[index_of[future.key]] = Result(index=index_of[future.key], error=error)
            break
        for future in done:
            index = index_of[future.key]
            try:
                results[index] = future.result()
            except Exception as error:  # noqa: BLE001 - a task the cluster could not finish (KilledWorker ...)
                results[index] = Result(index=index, error=error)
        if bar is not None:
            bar.update(len(done))
    return results
