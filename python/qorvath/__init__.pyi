from . import batch as batch
from . import draw as draw
from . import envs as envs
from . import scenes as scenes
from . import sweep as sweep
from ._qorvath import (
    DYNAMIC as DYNAMIC,
    Batch as Batch,
    KINEMATIC as KINEMATIC,
    STATIC as STATIC,
    Body as Body,
    BodyType as BodyType,
    Contact as Contact,
    ContactImpulse as ContactImpulse,
    DestroyedError as DestroyedError,
    DistanceJointDef as DistanceJointDef,
    Filter as Filter,
    Fixture as Fixture,
    FrictionJointDef as FrictionJointDef,
    GearJointDef as GearJointDef,
    Joint as Joint,
    LockedError as LockedError,
    MouseJointDef as MouseJointDef,
    PrismaticJointDef as PrismaticJointDef,
    PulleyJointDef as PulleyJointDef,
    RevoluteJointDef as RevoluteJointDef,
    RopeJointDef as RopeJointDef,
    SerializerWarning as SerializerWarning,
    Shape as Shape,
    WeldJointDef as WeldJointDef,
    WheelJointDef as WheelJointDef,
    World as World,
)
from ._vec2 import Vec2 as Vec2

__version__: str
__all__: list[str]
