"""The program and the worlds the package's tests compare with."""

import os
import subprocess
from pathlib import Path

import pytest

SOURCE = Path(os.environ.get("WORLDSIM_SOURCE_DIR", Path(__file__).resolve().parents[2]))
PROGRAM = Path(os.environ.get("WORLDSIM_BINARY", SOURCE / "build" / "worldsim"))
BASELINE = SOURCE / "examples" / "baseline"
ERROR_WORLDS = SOURCE / "tests" / "data" / "errors"


def run_program(*arguments, cwd=None):
    """The program's run with `arguments`: its exit code, standard error and output."""
    return subprocess.run([str(PROGRAM), *map(str, arguments)], cwd=cwd, capture_output=True,
                          text=True, check=False)


@pytest.fixture
def scratch(tmp_path):
    """A directory for the program's output."""
    return tmp_path


def file_text(path):
    """A file's text as World.input_text gives it: line ends kept."""
    return path.read_bytes().decode("utf-8", "surrogateescape")
