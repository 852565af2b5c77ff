#!/usr/bin/env python3
"""Reads world documents with Python's own JSON parser, after dropping the writer's line comments.

Usage: check_documents.py FILE...  Exits 0 when every file is a world document another reader accepts.
"""
import json
import re
import struct
import sys

HEX = re.compile(r"^[0-9A-F]{8}$")


def strip_line_comments(text):
    """Drops // comments outside strings."""
    out, in_string, escaped, i = [], False, False, 0
    while i < len(text):
        c = text[i]
        if in_string:
            out.append(c)
            if escaped:
                escaped = False
            elif c == "\\":
                escaped = True
            elif c == '"':
                in_string = False
        elif c == '"':
            in_string = True
            out.append(c)
        elif text.startswith("//", i):
            while i < len(text) and text[i] != "\n":
                i += 1
            continue
        else:
            out.append(c)
        i += 1
    return "".join(out)


def check_numbers(value, where, problems):
    if isinstance(value, dict):
        for key, member in value.items():
            check_numbers(member, where + "." + key, problems)
    elif isinstance(value, list):
        for i, element in enumerate(value):
            check_numbers(element, "%s[%d]" % (where, i), problems)
    elif isinstance(value, float):
        narrowed = struct.unpack("<f", struct.pack("<f", value))[0]
        if abs(narrowed - value) > 1e-15 * max(1.0, abs(value)):
            problems.append("%s: %r is no float" % (where, value))
    elif isinstance(value, str) and not where.endswith((".name", ".type")) and HEX.match(value) is None:
        problems.append("%s: %r is no 8-digit hex float" % (where, value))


def check(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    document = json.loads(strip_line_comments(text))
    problems = []
    if not isinstance(document, dict):
        return ["root is not an object"]
    for key in ("gravity", "allowSleep", "autoClearForces", "warmStarting", "continuousPhysics", "subStepping"):
        if key not in document:
            problems.append("missing " + key)
    for i, body in enumerate(document.get("body", [])):
        if body.get("type") not in (0, 1, 2):
            problems.append("body %d: type %r" % (i, body.get("type")))
    if text.count("//") != len(document.get("body", [])):
        problems.append("expected one comment per body")
    check_numbers(document, "", problems)
    return problems


def main(paths):
    failed = False
    for path in paths:
        try:
            problems = check(path)
        except ValueError as error:
            problems = ["not JSON: %s" % error]
        for problem in problems:
            print("%s: %s" % (path, problem))
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
