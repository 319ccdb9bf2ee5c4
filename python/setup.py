"""The wheel holds the shared library, so it is tagged for the platform it was built on.

scripts/python-test.sh copies libkwendel.so.2 into kwendel/ of a staging copy
of this folder and runs ``python3 -m build --wheel --no-isolation`` there.
"""

import os

from setuptools import Distribution, setup
from wheel.bdist_wheel import bdist_wheel


class BinaryDistribution(Distribution):  # type: ignore[misc]
    """Holds a binary: installed to the platform's folder, not the pure-Python one."""

    def has_ext_modules(self) -> bool:
        return True


class PlatformWheel(bdist_wheel):  # type: ignore[misc]
    """A py3-none-<platform> wheel: any Python 3, this machine's library."""

    def get_tag(self) -> "tuple[str, str, str]":
        platform = super().get_tag()[2]
        return "py3", "none", platform


here = os.path.dirname(os.path.abspath(__file__))
libraries = [
    os.path.join(here, "kwendel", name)
    for name in ("libkwendel.so.2", os.path.join("win32", "Kwendel.dll"), os.path.join("win64", "Kwendel.dll"))
]
if not any(os.path.exists(p) for p in libraries):
    raise SystemExit("copy libkwendel.so.2 (or Kwendel.dll) into kwendel/ first: the wheel holds the library")

setup(distclass=BinaryDistribution, cmdclass={"bdist_wheel": PlatformWheel})
