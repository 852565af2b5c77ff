"""The testbed's catalog of scenes, built headless as plain worlds.

    world = qorvath.scenes.create("Pyramid")
    for _ in range(600):
        world.step(1 / 60)

The scene that built a world lives as long as the world (or any handle on it) does; only the world is
stepped, so scene code that runs per frame in the testbed (keys, overlays, spawning) does not run here.
"""

from ._qorvath import _create_scene, _scene_titles

__all__ = ["list", "create"]


def list():  # noqa: A001 - the catalog's own name for it
    """The scene titles, in the testbed's panel order."""
    return _scene_titles()


def create(name):
    """A new World built by the catalog scene with this exact title; KeyError for an unknown title."""
    return _create_scene(name)
