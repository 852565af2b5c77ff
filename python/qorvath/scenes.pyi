from builtins import list as _list
from typing import Union

from ._qorvath import World

__all__: _list[str]

def list() -> _list[str]: ...
def names() -> _list[str]: ...
def create(scene: Union[str, int]) -> World: ...
