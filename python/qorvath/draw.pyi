from typing import Any, Iterable, Mapping, Optional, Sequence

from ._qorvath import Contact, ContactImpulse, World
from ._vec2 import Vec2

__all__: list[str]

COLORS: dict[str, str]

class ContactPoints:
    points: list[Vec2]
    def __init__(self) -> None: ...
    def clear(self) -> None: ...
    def post_solve(self, contact: Contact, impulse: ContactImpulse) -> None: ...

def draw(world: World, ax: Any = ..., *, joints: bool = ..., contacts: Optional[Iterable[Sequence[float]]] = ...,
         colors: Optional[Mapping[str, str]] = ..., linewidth: float = ...) -> Any: ...
