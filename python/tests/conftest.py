"""Fixtures of the Python suite: a profile file in a fresh folder, and the kwendel program."""

from __future__ import annotations

import os
import pathlib
import subprocess

import pytest


@pytest.fixture
def ini(tmp_path: pathlib.Path) -> pathlib.Path:
    """A profile file's path in a folder of its own; the file does not exist yet."""
    return tmp_path / "device.ini"


class Cli:
    """The kwendel program, which writes files through the C library itself."""

    def __init__(self, path: str) -> None:
        self.path = path

    def run(self, *args: str) -> str:
        done = subprocess.run([self.path, *args], capture_output=True, text=True)
        if done.returncode != 0:
            raise AssertionError(f"kwendel {' '.join(args)}: {done.stderr}")
        return done.stdout


@pytest.fixture
def cli() -> Cli:
    """The kwendel program named by KWENDEL_CLI (the test command sets it)."""
    path = os.environ.get("KWENDEL_CLI")
    if not path or not os.path.exists(path):
        pytest.skip("KWENDEL_CLI names no kwendel program")
    return Cli(path)
