"""The programs the package carries, as the console scripts pip installs: each runs its program in its place."""

import os
import sys
from pathlib import Path

_BIN = Path(__file__).resolve().parent / "bin"


def _run(name):
    program = _BIN / name
    try:
        os.execv(program, [name, *sys.argv[1:]])
    except OSError as error:
        sys.exit(f"{name}: cannot run {program}: {error.strerror}")


def worldsim():
    _run("worldsim")


def worldsim_ensemble():
    _run("worldsim-ensemble")


def worldsim_report():
    _run("worldsim-report")
