"""Many worlds stepped together on worker threads, with one numpy array in and one out.

    batch = qorvath.batch.Batch(worlds, bodies=[1, 2], fields=["position", "angle"], actions=[("force", 1)],
                                threads=8)
    observations = batch.step(10, actions=forces)   # (worlds, 2, 3) float32 after 10 steps of every world
    batch.hashes()                                  # every world's World.hash()

One call steps every world on the module's worker threads with the GIL released, and each world ends with the bits
it would have stepped alone (it runs whole on one worker, without threads of its own meanwhile). A world with a
Python contact listener is refused: its callbacks would take turns for the GIL on the workers.
"""

from ._qorvath import Batch

__all__ = ["Batch", "step_each"]


def step_each(worlds, steps, dt=1.0 / 60.0, velocity_iterations=8, position_iterations=3, threads=0):
    """Steps every world steps times on a batch of threads workers; returns their hashes in order."""
    batch = Batch(list(worlds), threads=threads)
    batch.step(steps, dt, velocity_iterations, position_iterations)
    return batch.hashes()
