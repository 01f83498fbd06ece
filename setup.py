# Builds the Python module's native part with the project's own CMake: the
# same libraries, flags and figures as the programs (pyproject.toml says the
# rest). The version is the one the project() line of CMakeLists.txt sets.
import os
import re
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

top = os.path.dirname(os.path.abspath(__file__))


def version():
    with open(os.path.join(top, "CMakeLists.txt"), encoding="utf-8") as f:
        return re.search(r"project\(\w+ VERSION ([0-9.]+)", f.read()).group(1)


def wheel_missing():
    """Whether pip's bdist_wheel, which setuptools before 70.1 takes from the
    wheel package, cannot be found: without it setuptools says only "invalid
    command 'bdist_wheel'"."""
    try:
        import setuptools.command.bdist_wheel  # noqa: F401 (setuptools 70.1 and later)
        return False
    except ImportError:
        pass
    try:
        import wheel  # noqa: F401
        return False
    except ImportError:
        return True


def pybind11_location():
    """Where pip's pybind11 keeps its CMake files (a build with the package
    registry), or nothing: CMake finds the system's (Debian's pybind11-dev)."""
    try:
        import pybind11
    except ImportError:
        return []
    return ["-Dpybind11_DIR=" + pybind11.get_cmake_dir()]


class cmake_build(build_ext):
    def build_extension(self, ext):
        out = os.path.dirname(os.path.abspath(self.get_ext_fullpath(ext.name)))
        build = os.path.abspath(os.path.join(self.build_temp, "cmake"))
        subprocess.check_call([
            "cmake", "-S", top, "-B", build, "-DCMAKE_BUILD_TYPE=Release", "-DPYTHON_MODULE=ON",
            "-DWINDOW=OFF", "-DBUILD_TESTING=OFF", "-DCMAKE_DISABLE_FIND_PACKAGE_MPI=ON",
            "-DPython3_EXECUTABLE=" + sys.executable, "-DCMAKE_LIBRARY_OUTPUT_DIRECTORY=" + out,
        ] + pybind11_location())
        subprocess.check_call(["cmake", "--build", build, "--target", "_pursuit", "--parallel",
                               str(os.cpu_count() or 1)])


if "bdist_wheel" in sys.argv and wheel_missing():
    sys.exit("setup.py: building the wheel needs the wheel package: install Debian's python3-wheel "
             "and make the virtual environment with /usr/bin/python3 -m venv --system-site-packages")

setup(version=version(), ext_modules=[Extension("pursuit._pursuit", sources=[])],
      cmdclass={"build_ext": cmake_build})
