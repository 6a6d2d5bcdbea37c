"""Runs of a world: the years 1 to 102 in this process, a stop returned as a value."""

import os
from dataclasses import dataclass
from typing import Optional

from . import _worldsim
from ._errors import ModelStop, WorldFileError
from ._world import World, read_world


@dataclass(frozen=True)
class Stop:
    """Why and where a run stopped: as the program's ``Runtime error N: ...`` line says."""

    number: int             # the error number, the program's exit code
    year: int               # the year the run was in; 0 before the first
    routine: str            # the step it was in ("" for none)
    country: Optional[str]  # "rich1" .. "poor2", or None
    message: str            # what the program prints after "Runtime error N: "

    def __str__(self):
        return f"Runtime error {self.number}: {self.message}"


@dataclass(frozen=True)
class RunResult:
    """How a run ended: ``status`` ``"completed"`` or ``"stopped"``, and the ``stop`` (or None)."""

    status: str
    stop: Optional[Stop]

    @property
    def data(self):
        """The tidy frame of the run's variables (not in this build yet)."""
        raise NotImplementedError("a run's data frame is not available in this build yet")


def run(world, variables=None, *, raise_on_stop=False, reports_to=None):
    """Run ``world`` for the years 1 to 102 and return a :class:`RunResult`.

    ``world`` is a :class:`World`, or the directory of one (read as the
    program reads ``--in``, a recorded run's changes in later years
    included; a missing file is the run's stop 2). A stop
    (an arithmetic fault, an input value that is not a number, a report
    that cannot be written) is returned as ``result.stop``, or raised as
    :class:`ModelStop` with ``raise_on_stop=True``; it never ends or
    disturbs the interpreter. ``reports_to`` names a directory (created
    when missing) that receives the twelve reports, as the program writes
    them into ``--out``; by default no file is written.
    """
    if variables is not None:
        raise NotImplementedError("a run's variables are not available in this build yet")
    reports = None if reports_to is None else os.fsencode(reports_to)
    if isinstance(world, (str, bytes, os.PathLike)):
        try:
            world = read_world(world)
        except WorldFileError:  # the run's own stop, as the program's
            return _result(_worldsim.run_directory(os.fsencode(world), reports), raise_on_stop)
    if not isinstance(world, World):
        raise TypeError(f"run takes a World or a directory, not {type(world).__name__}")
    return _result(_worldsim.run(world._world, reports), raise_on_stop)


def _result(stopped, raise_on_stop):
    if stopped is None:
        return RunResult("completed", None)
    stop = Stop(*stopped)
    if raise_on_stop:
        raise ModelStop(stop)
    return RunResult("stopped", stop)
