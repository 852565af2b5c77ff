"""The package's type stubs, checked with Debian's mypy against the examples and these tests."""

import os
import subprocess
import sys
from pathlib import Path

import pytest

import qorvath

HERE = Path(__file__).resolve().parent
SOURCE = HERE.parents[1]


def test_the_package_ships_its_stubs_and_the_typed_marker():
    package = Path(qorvath.__file__).parent
    for name in ("py.typed", "__init__.pyi", "_qorvath.pyi", "_vec2.pyi", "draw.pyi", "scenes.pyi"):
        assert (package / name).is_file(), name


def test_the_stubs_name_every_public_name():
    stub = (Path(qorvath.__file__).parent / "__init__.pyi").read_text()
    missing = [name for name in qorvath.__all__ if f" as {name}" not in stub and f"{name}:" not in stub]
    assert not missing


def test_the_examples_and_tests_pass_mypy_against_the_stubs(tmp_path):
    try:
        import mypy  # noqa: F401
    except ImportError:
        pytest.skip("mypy is missing: tools/setup.sh installs Debian's python3-mypy")
    package_root = Path(qorvath.__file__).parent.parent
    env = dict(os.environ, MYPYPATH=str(package_root))
    targets = sorted(str(p) for p in (SOURCE / "python" / "examples").glob("*.py"))
    targets += sorted(str(p) for p in HERE.glob("*.py"))
    result = subprocess.run(
        [sys.executable, "-m", "mypy", "--no-incremental", "--cache-dir", str(tmp_path), "--check-untyped-defs",
         "--ignore-missing-imports", "--python-executable", sys.executable, *targets],
        cwd=HERE, env=env, capture_output=True, text=True, timeout=280)
    assert result.returncode == 0, result.stdout + result.stderr
