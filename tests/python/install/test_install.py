"""The package as a user installs it: with pip into a prefix, and with cmake --install, each imported by a clean
interpreter that has no build folder on its path."""

import os
import re
import subprocess
import sys
from pathlib import Path

import pytest

SOURCE = Path(os.environ.get("QX_SOURCE_DIR", Path(__file__).resolve().parents[3]))
BUILD = os.environ.get("QX_BUILD_DIR")

# What the clean interpreter runs: the version, where the package came from, a stepped world and a scene.
PROBE = """
import qorvath, sys
world = qorvath.World(gravity=(0, -10))
ball = world.create_body(position=(0, 10))
ball.create_circle(0.5)
for _ in range(60):
    world.step(1 / 60)
scene = qorvath.scenes.create("Pyramid")
scene.step(1 / 60)
print(qorvath.__version__)
print(qorvath.__file__)
print(round(ball.position[1], 3), scene.body_count)
"""


def project_version():
    text = (SOURCE / "CMakeLists.txt").read_text(encoding="utf-8")
    return re.search(r"project\(\s*Qorvath\s+VERSION\s+([0-9.]+)", text).group(1)


def clean_environment(home):
    # Only what a fresh shell has, plus the sanitizer's runtime when the build uses one.
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": str(home), "PYTHONDONTWRITEBYTECODE": "1"}
    for name in ("LD_PRELOAD", "ASAN_OPTIONS"):
        if name in os.environ:
            env[name] = os.environ[name]
    return env


def probe(site, home):
    env = clean_environment(home)
    env["PYTHONPATH"] = str(site)
    result = subprocess.run([sys.executable, "-s", "-c", PROBE], cwd=home, env=env, capture_output=True, text=True,
                            timeout=120)
    assert result.returncode == 0, result.stderr
    return result.stdout.split("\n")


def package_folder(prefix):
    # Debian's pip puts a --prefix install under PREFIX/local; cmake --install does not.
    found = sorted(prefix.glob("**/lib/python3*/*-packages/qorvath/__init__.py"))
    assert found, "no qorvath package under " + str(prefix)
    return found[0].parent


# Every file of the package, the type stubs and their marker included.
SHIPPED = ["__init__.py", "_vec2.py", "draw.py", "scenes.py", "py.typed", "__init__.pyi", "_qorvath.pyi", "_vec2.pyi",
           "draw.pyi", "scenes.pyi"]


def assert_ships_everything(package):
    missing = [name for name in SHIPPED if not (package / name).is_file()]
    assert not missing, missing


@pytest.mark.skipif(not BUILD, reason="needs QX_BUILD_DIR, the configured build the install reuses")
def test_pip_installs_into_a_prefix_that_a_clean_interpreter_imports(tmp_path):
    prefix = tmp_path / "prefix"
    env = clean_environment(tmp_path)
    env["QORVATH_CMAKE_BUILD_DIR"] = BUILD
    result = subprocess.run(
        [sys.executable, "-m", "pip", "install", "--no-build-isolation", "--no-deps", "--no-index",
         "--disable-pip-version-check", "--no-warn-script-location", "--prefix", str(prefix), str(SOURCE / "python")],
        cwd=tmp_path, env=env, capture_output=True, text=True, timeout=240)
    assert result.returncode == 0, result.stdout + result.stderr

    package = package_folder(prefix)
    assert_ships_everything(package)
    version, origin, state, _ = probe(package.parent, tmp_path)
    assert version == project_version()
    assert Path(origin).parent == package
    assert BUILD not in origin
    height, bodies = state.split()
    assert float(height) < 10.0
    assert int(bodies) > 50


@pytest.mark.skipif(not BUILD, reason="needs QX_BUILD_DIR, the build to install")
def test_cmake_install_puts_the_package_where_debians_python_looks_under_the_prefix(tmp_path):
    prefix = tmp_path / "prefix"
    result = subprocess.run(["cmake", "--install", BUILD, "--prefix", str(prefix)], capture_output=True, text=True,
                            timeout=120)
    assert result.returncode == 0, result.stdout + result.stderr

    package = package_folder(prefix)
    assert package.parent == prefix / "lib" / ("python%d.%d" % sys.version_info[:2]) / "dist-packages"
    assert_ships_everything(package)
    version, origin, _, _ = probe(package.parent, tmp_path)
    assert version == project_version()
    assert Path(origin).parent == package
