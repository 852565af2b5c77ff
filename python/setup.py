"""Builds the qorvath package: the extension through the project's own CMake, the rest as plain files.

The version is the project's, read from the root CMakeLists.txt, so it is written in one place. Set
QORVATH_CMAKE_BUILD_DIR to an already configured build folder to build the extension there instead of in a
fresh one (the tests do, to stay fast); CMAKE_BUILD_PARALLEL_LEVEL sets the build's jobs (default 4).
"""

import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent


def project_version():
    text = (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")
    match = re.search(r"project\(\s*Qorvath\s+VERSION\s+([0-9.]+)", text)
    if match is None:
        raise RuntimeError("no project version in " + str(ROOT / "CMakeLists.txt"))
    return match.group(1)


class CMakeBuild(build_ext):
    """Configures the project (if the build folder is new) and builds only the extension's target."""

    def build_extension(self, ext):
        build_dir = Path(os.environ.get("QORVATH_CMAKE_BUILD_DIR") or Path(self.build_temp).resolve() / "cmake")
        if not (build_dir / "CMakeCache.txt").exists():
            configure = ["cmake", "-S", str(ROOT), "-B", str(build_dir), "-DCMAKE_BUILD_TYPE=Release",
                         "-DQX_BUILD_PYTHON=ON", "-DQX_BUILD_TESTS=OFF", "-DQX_BUILD_TESTBED=OFF",
                         "-DPYTHON_EXECUTABLE=" + sys.executable]
            if shutil.which("ninja"):
                configure += ["-G", "Ninja"]
            subprocess.check_call(configure)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", "4")
        subprocess.check_call(["cmake", "--build", str(build_dir), "--target", "_qorvath", "--parallel", jobs])

        built = sorted((build_dir / "python" / "qorvath").glob("_qorvath*.so"))
        if not built:
            raise RuntimeError("the build made no _qorvath module in " + str(build_dir / "python" / "qorvath"))
        target = Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copy2(built[0], target)


setup(
    version=project_version(),
    packages=["qorvath"],
    package_data={"qorvath": ["py.typed", "*.pyi"]},
    ext_modules=[Extension("qorvath._qorvath", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    zip_safe=False,
)
