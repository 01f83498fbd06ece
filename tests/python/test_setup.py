"""The build's own word for what it misses: setup.py run as pip runs it."""
import os
import subprocess
import sys

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# setup.py as pip runs it for a wheel, in a Python where neither setuptools
# nor the wheel package gives bdist_wheel (a Python that is not Debian's,
# seeing another setuptools and no wheel).
WITHOUT_WHEEL = """
import runpy, sys
sys.modules["wheel"] = None
sys.modules["setuptools.command.bdist_wheel"] = None
sys.argv = ["setup.py", "bdist_wheel"]
runpy.run_path("setup.py", run_name="__main__")
"""


def test_a_wheel_without_the_wheel_package_says_so_in_one_line():
    ran = subprocess.run([sys.executable, "-c", WITHOUT_WHEEL], cwd=TOP, capture_output=True,
                         text=True)
    assert ran.returncode == 1
    assert ran.stderr == ("setup.py: building the wheel needs the wheel package: install Debian's "
                          "python3-wheel and make the virtual environment with /usr/bin/python3 "
                          "-m venv --system-site-packages\n")
    assert ran.stdout == ""
