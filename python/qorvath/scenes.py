"""The testbed's catalog of scenes, built headless as plain worlds.

    world = qorvath.scenes.create("pyramid")   # or "Pyramid" (the title), or 33 (the index)
    for _ in range(600):
        world.step(1 / 60)

The scene that built a world lives as long as the world (or any handle on it) does; only the world is
stepped, so scene code that runs per frame in the testbed (keys, overlays, spawning) does not run here.

A scene's name ("pyramid", "add-pair-stress-test") is stable: it stays with its scene when the catalog grows or is
reordered, where an index may not, so scripts should prefer it.
"""

import operator

from ._qorvath import _create_scene, _find_scene, _scene_names, _scene_titles

__all__ = ["list", "names", "create"]


def list():  # noqa: A001 - the catalog's own name for it
    """The scene titles, in the testbed's panel order."""
    return _scene_titles()


def names():
    """The scenes' stable names, in the same order as list()."""
    return _scene_names()


def create(scene):
    """A new World built by a catalog scene, given by its stable name, its exact title or its index.

    KeyError for an unknown name or title, IndexError for an index outside the catalog (negative indices count
    from the end), TypeError for anything else.
    """
    if isinstance(scene, str):
        index = _find_scene(scene)
        if index < 0:
            raise KeyError(f"no scene named or titled {scene!r}")
        return _create_scene(index)
    if isinstance(scene, bool):
        raise TypeError("a scene is a name, a title or an index, not a bool")
    try:
        index = operator.index(scene)
    except TypeError:
        raise TypeError(f"a scene is a name, a title or an index, not {type(scene).__name__}") from None
    count = len(_scene_titles())
    if not -count <= index < count:
        raise IndexError(f"no scene at index {index}: the catalog has {count}")
    return _create_scene(index % count)
