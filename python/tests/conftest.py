"""Where the tests find the programs and the shipped data (set by CTest)."""
import os
import pathlib
import subprocess

import pytest

BIN = pathlib.Path(os.environ.get("XRAY_BIN", "build/bin")).resolve()
DATA = pathlib.Path(os.environ.get("XRAY_DATA", "data")).resolve()


def run_program(name, *args, cwd=None, check=True):
    """Runs one of the tool set's programs; its standard output as text."""
    done = subprocess.run([str(BIN / name), *map(str, args)], cwd=cwd, capture_output=True,
                          text=True, encoding="latin-1")
    if check and done.returncode != 0:
        raise AssertionError(f"{name} {' '.join(map(str, args))}: {done.stderr}")
    return done


@pytest.fixture
def data():
    return DATA
