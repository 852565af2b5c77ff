#!/usr/bin/env bash
# Fails if any of the given programs or modules needs a display library (GL, GLU, GLUT, GLX, EGL, X11, xcb) at
# load time: what runs the scenes headless must load on a machine without a display stack.
set -euo pipefail
status=0
for file in "$@"; do
    if [ ! -e "$file" ]; then
        echo "missing: $file"
        status=1
        continue
    fi
    needed="$(ldd "$file")"
    found="$(grep -E '\blib(GL|GLU|glut|GLX|GLdispatch|OpenGL|EGL|X11|Xext|Xi|Xxf86vm|xcb)[-.a-zA-Z0-9_]*\.so' <<<"$needed" || true)"
    if [ -n "$found" ]; then
        echo "$file needs display libraries:"
        echo "$found"
        status=1
    else
        echo "$file: $(grep -c '=>' <<<"$needed") libraries, none of them a display library"
    fi
done
exit $status
