"""How a pickled World comes back. Pickle finds a function by its module and name, which the compiled module's own
functions do not give it, so World.__reduce__ names this one."""

from qorvath._qorvath import World


def world_from_pickled(state):
    """The World that World.__reduce__ described: its snapshot, its user data and its thread count."""
    return World._from_pickled(state)
