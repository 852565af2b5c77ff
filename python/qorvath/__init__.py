"""Qorvath, a 2-D rigid-body physics engine, from Python.

A world holds bodies; bodies carry fixtures (circles, boxes, polygons, edges, chains); joints connect
bodies. Vectors are qorvath.Vec2 values, (x, y) tuples with vector arithmetic, in metres, angles are radians, time is seconds.

    import qorvath
    world = qorvath.World(gravity=(0, -10))
    ground = world.create_body(type=qorvath.STATIC)
    ground.create_edge((-20, 0), (20, 0))
    box = world.create_body(position=(0, 4))
    box.create_box(0.5, 0.5, density=1.0, friction=0.3)
    for _ in range(60):
        world.step(1 / 60)
    print(box.position, world.transforms().shape)

Handles (Body, Fixture, Joint) keep their world alive. Using a handle whose object was destroyed raises
DestroyedError; changing the world while it steps (from a callback) raises LockedError. Reading a world document
issues the serializer's notes as SerializerWarning (a UserWarning), never on standard output.

Many worlds at once: Batch steps a group of worlds on worker threads with one array in and one out,
envs.VectorEnv is a vector environment over it, and sweep.run runs jobs here or on a Dask cluster.
"""

from ._qorvath import __version__  # noqa: F401
from ._qorvath import (  # noqa: F401
    DYNAMIC,
    Batch,
    KINEMATIC,
    STATIC,
    Body,
    BodyType,
    Contact,
    ContactImpulse,
    DestroyedError,
    DistanceJointDef,
    Filter,
    Fixture,
    FrictionJointDef,
    GearJointDef,
    Joint,
    LockedError,
    MouseJointDef,
    PrismaticJointDef,
    PulleyJointDef,
    RevoluteJointDef,
    RopeJointDef,
    SerializerWarning,
    Shape,
    WeldJointDef,
    WheelJointDef,
    World,
)
from ._vec2 import Vec2  # noqa: F401
from . import batch, draw, envs, scenes, sweep  # noqa: F401

__all__ = [
    "__version__", "Vec2", "World", "Body", "BodyType", "STATIC", "KINEMATIC", "DYNAMIC", "Fixture", "Shape", "Filter",
    "Joint", "Contact",
    "ContactImpulse", "DestroyedError", "LockedError", "SerializerWarning", "RevoluteJointDef",
    "PrismaticJointDef",
    "DistanceJointDef", "PulleyJointDef", "MouseJointDef", "GearJointDef", "WheelJointDef", "WeldJointDef",
    "FrictionJointDef", "RopeJointDef", "scenes", "draw", "Batch", "batch", "envs", "sweep",
]
