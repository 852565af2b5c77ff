"""Every public class, function, method and property documents itself."""

import inspect

import qorvath
import qorvath.draw
import qorvath.scenes


def described(obj):
    doc = inspect.getdoc(obj) or ""
    # pybind11 puts the signature first; a description must follow it.
    lines = [line for line in doc.splitlines() if line.strip() and "(self" not in line and "->" not in line]
    return bool(lines)


def public_members():
    for name in qorvath.__all__:
        obj = getattr(qorvath, name)
        if isinstance(obj, qorvath.BodyType):
            continue
        yield name, obj
        if inspect.isclass(obj):
            for attr, member in vars(obj).items():
                if attr.startswith("_") and attr != "__init__":
                    continue
                if isinstance(member, qorvath.BodyType) or (obj is qorvath.BodyType and attr in ("name", "value", "__init__")):
                    continue
                # Handles are made by their world, never by calling the class: Python's own __init__ stays.
                if attr == "__init__" and (inspect.getdoc(member) or "").startswith("Initialize self"):
                    continue
                yield f"{name}.{attr}", member
    for attr in qorvath.scenes.__all__:
        yield f"scenes.{attr}", getattr(qorvath.scenes, attr)
    for attr in qorvath.draw.__all__:
        obj = getattr(qorvath.draw, attr)
        if callable(obj):
            yield f"draw.{attr}", obj
        if inspect.isclass(obj):
            for method, member in vars(obj).items():
                if not method.startswith("_"):
                    yield f"draw.{attr}.{method}", member


def test_every_public_name_has_a_description():
    missing = [name for name, obj in public_members() if not described(obj)]
    assert missing == []
