"""The package as installed: its library, its markers, its bindings."""

from __future__ import annotations

import inspect
import os
import pathlib

import pytest

import kwendel
from kwendel import _native


def test_runs_from_the_installed_wheel() -> None:
    venv = os.environ.get("KWENDEL_INSTALLED")
    if not venv:
        pytest.skip("KWENDEL_INSTALLED names no venv (the test command sets it)")
    package = pathlib.Path(kwendel.__file__).resolve().parent
    assert pathlib.Path(venv).resolve() in package.parents, package
    # The wheel's own copy of the library, not one from the build or the system.
    assert pathlib.Path(kwendel.library_path).resolve() == package / "libkwendel.so.2"
    assert (package / "py.typed").is_file()


def test_every_export_has_a_prototype() -> None:
    table = os.environ.get("KWENDEL_EXPORTS")
    if not table:
        pytest.skip("KWENDEL_EXPORTS names no export table (the test command sets it)")
    names = [
        line.strip()
        for line in pathlib.Path(table).read_text().splitlines()
        if line[:1].isalpha() or line[:1] == "_"
    ]
    assert len(names) == 79
    assert sorted(_native.EXPORTS) == sorted(names)


def test_public_names_are_documented() -> None:
    for name in kwendel.__all__:
        if name.startswith("__") or name.isupper():
            continue
        obj = getattr(kwendel, name)
        if inspect.isfunction(obj) or inspect.isclass(obj):
            assert obj.__doc__, name
    for cls in (kwendel.Profile, kwendel.Section):
        for attr, member in vars(cls).items():
            if not attr.startswith("_") and callable(member):
                assert member.__doc__, f"{cls.__name__}.{attr}"


def test_library_override_names_a_missing_file(tmp_path: pathlib.Path) -> None:
    import subprocess
    import sys

    env = dict(os.environ, KWENDEL_LIBRARY=str(tmp_path / "nothing.so"))
    done = subprocess.run([sys.executable, "-c", "import kwendel"], env=env, capture_output=True, text=True)
    assert done.returncode != 0
    assert "the Kwendel library was not found" in done.stderr
    assert "nothing.so" in done.stderr
