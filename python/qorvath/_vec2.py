"""The module's vector type: an (x, y) tuple that also does vector arithmetic."""

import math


def _pair(value):
    """(x, y) of any sequence of two numbers, or None (so an operator can answer NotImplemented)."""
    try:
        x, y = value
        return float(x), float(y)
    except (TypeError, ValueError):
        return None


def _scalar(value):
    # Booleans and numpy scalars are numbers here; sequences are not.
    try:
        return float(value) if not isinstance(value, (tuple, list)) else None
    except (TypeError, ValueError):
        return None


class Vec2(tuple):
    """A 2-D vector (metres, newtons, ...): a tuple (x, y), so it goes wherever a tuple went and equals the tuple of
    its coordinates, with vector arithmetic on top: v + (1, 0), v - w, 2 * v, v / 2, -v, abs(v) (the length),
    v.dot(w), v.cross(w). Every vector the module returns is one; every argument may be any pair of numbers."""

    __slots__ = ()

    def __new__(cls, x=0.0, y=None):
        """Vec2(x, y), or Vec2(pair) from any sequence of two numbers."""
        if y is None:
            pair = _pair(x)
            if pair is None:
                raise TypeError("Vec2 takes two numbers or one pair of numbers")
            return tuple.__new__(cls, pair)
        return tuple.__new__(cls, (float(x), float(y)))

    @property
    def x(self):
        """The first coordinate."""
        return self[0]

    @property
    def y(self):
        """The second coordinate."""
        return self[1]

    @property
    def length(self):
        """The Euclidean length."""
        return math.hypot(self[0], self[1])

    @property
    def length_squared(self):
        """The squared length (no square root)."""
        return self[0] * self[0] + self[1] * self[1]

    def dot(self, other):
        """The dot product with any pair of numbers."""
        ox, oy = _pair(other) or _raise(other)
        return self[0] * ox + self[1] * oy

    def cross(self, other):
        """The 2-D cross product x * other.y - y * other.x (the z of the 3-D one)."""
        ox, oy = _pair(other) or _raise(other)
        return self[0] * oy - self[1] * ox

    def normalized(self):
        """This direction with length 1; the zero vector stays zero."""
        n = self.length
        return Vec2(self[0] / n, self[1] / n) if n > 0.0 else Vec2(0.0, 0.0)

    def rotated(self, angle):
        """Turned counter-clockwise by angle (radians)."""
        c, s = math.cos(angle), math.sin(angle)
        return Vec2(c * self[0] - s * self[1], s * self[0] + c * self[1])

    def __add__(self, other):
        o = _pair(other)
        return NotImplemented if o is None else Vec2(self[0] + o[0], self[1] + o[1])

    def __radd__(self, other):
        return self.__add__(other)

    def __sub__(self, other):
        o = _pair(other)
        return NotImplemented if o is None else Vec2(self[0] - o[0], self[1] - o[1])

    def __rsub__(self, other):
        o = _pair(other)
        return NotImplemented if o is None else Vec2(o[0] - self[0], o[1] - self[1])

    def __mul__(self, other):
        s = _scalar(other)
        return NotImplemented if s is None else Vec2(self[0] * s, self[1] * s)

    def __rmul__(self, other):
        return self.__mul__(other)

    def __truediv__(self, other):
        s = _scalar(other)
        return NotImplemented if s is None else Vec2(self[0] / s, self[1] / s)

    def __neg__(self):
        return Vec2(-self[0], -self[1])

    def __pos__(self):
        return self

    def __abs__(self):
        return self.length

    def __repr__(self):
        return f"Vec2({self[0]!r}, {self[1]!r})"

    def __getnewargs__(self):
        return (self[0], self[1])


def _raise(other):
    raise TypeError(f"expected a pair of numbers, not {type(other).__name__}")
