"""Runs of a world: the years 1 to 102 in this process, a stop returned as a value."""

import difflib
import os
from dataclasses import dataclass, field
from typing import Optional

import numpy as np
import pandas as pd

from . import _worldsim
from ._errors import ModelStop, WorldFileError
from ._paths import engine_path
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
    """A run: ``status`` ``"completed"`` or ``"stopped"``, the ``stop`` (or
    None), and ``data``, the tidy frame of its variables: ``year``,
    ``country`` (``world``, ``rich1`` .. ``poor2``), ``variable``,
    ``value`` at full precision, in the data file's order (a stopped run's
    up to the stop)."""

    status: str
    stop: Optional[Stop]
    data: pd.DataFrame = field(repr=False, compare=False)

    def wide(self, variable):
        """One variable as a frame of years by countries (its countries only)."""
        rows = self.data[self.data["variable"] == variable]
        if rows.empty:
            raise KeyError(f"the run's data keeps no {variable!r}")
        frame = rows.pivot(index="year", columns="country", values="value")
        frame.columns = frame.columns.astype(str)
        frame.columns.name = "country"
        return frame

    def to_xarray(self):
        """The data as an xarray DataArray of dimensions (variable, year, country),
        NaN where a variable has no row for a country."""
        frame = self.data.astype({"country": str, "variable": str})
        return frame.set_index(["variable", "year", "country"])["value"].to_xarray()


def run(world, variables=None, *, ages=None, years=None, raise_on_stop=False, reports_to=None):
    """Run ``world`` for the years 1 to 102 and return a :class:`RunResult`.

    ``world`` is a :class:`World`, or the directory of one (read as the
    program reads ``--in``, a recorded run's changes in later years
    included; a missing file is the run's stop 2). A stop
    (an arithmetic fault, an input value that is not a number, a report
    that cannot be written) is returned as ``result.stop``, or raised as
    :class:`ModelStop` with ``raise_on_stop=True``; it never ends or
    disturbs the interpreter. ``reports_to`` names a directory (created
    when missing) that receives the twelve reports, as the program writes
    them into ``--out``; by default no file is written. ``variables``
    names the variables ``result.data`` keeps (a name or a list of names of
    ``worldsim.variables()``; all standard ones by default). ``ages`` adds
    the population by age: ``"single"`` by single year (``populationAge.0``
    .. ``populationAge.80+``), ``"five-year"`` by five-year band
    (``populationBand.0-4`` .. ``populationBand.80+``); None (the default)
    adds neither. ``years`` the years it keeps (a year, a list or a range;
    all by default).
    """
    if ages not in (None, "single", "five-year"):
        raise ValueError(f"ages is 'single', 'five-year' or None, not {ages!r}")
    names = _variable_names(variables)
    result = _run(world, names, ages, raise_on_stop, reports_to)
    if years is None:
        return result
    kept = {int(years)} if isinstance(years, (int, np.integer)) else {int(year) for year in years}
    data = result.data[result.data["year"].isin(kept)].reset_index(drop=True)
    return RunResult(result.status, result.stop, data)


def _run(world, names, ages, raise_on_stop, reports_to):
    reports = None if reports_to is None else engine_path(reports_to, "reports_to")
    if isinstance(world, (str, bytes, os.PathLike)):
        directory = engine_path(world, "run")
        try:
            world = read_world(directory)
        except WorldFileError:  # the run's own stop, as the program's
            return _result(*_worldsim.run_directory(directory, reports, names, ages), raise_on_stop)
    if not isinstance(world, World):
        raise TypeError(f"run takes a World or a directory, not {type(world).__name__}")
    return _result(*_worldsim.run(world._world, reports, names, ages), raise_on_stop)


_VARIABLES = _worldsim.variable_names()
_COUNTRIES = _worldsim.country_ids()


def _variable_names(variables):
    """The names asked for, each known (None: all, []: none), or ValueError naming the nearest."""
    if variables is None:
        return None
    names = [variables] if isinstance(variables, str) else list(variables)
    for name in names:
        if not isinstance(name, str):
            raise TypeError(f"a variable's name is a str, not {type(name).__name__}")
        if name not in _VARIABLES:
            nearest = difflib.get_close_matches(name, _VARIABLES, n=3, cutoff=0)
            raise ValueError(f"unknown variable {name!r} (nearest: {', '.join(nearest)}; "
                             "worldsim.variables() lists them)")
    return names


_ALL_VARIABLES = pd.CategoricalDtype(_VARIABLES)
_COUNTRY_TYPE = pd.CategoricalDtype(_COUNTRIES)


def _variable_column(codes):
    """The variables of the rows as a categorical of those kept, in the dictionary's order."""
    used = np.flatnonzero(np.bincount(codes, minlength=len(_VARIABLES)))
    if len(used) == len(_VARIABLES):
        return pd.Categorical.from_codes(codes, dtype=_ALL_VARIABLES)
    renumbered = np.zeros(len(_VARIABLES), dtype=codes.dtype)
    renumbered[used] = np.arange(len(used))
    kept = pd.CategoricalDtype([_VARIABLES[code] for code in used])
    return pd.Categorical.from_codes(renumbered[codes], dtype=kept)


def _frame(columns):
    years, countries, variables, values = columns
    return pd.DataFrame({
        "year": years,
        # Only the countries the rows have: no empty groups (a world row
        # of a frame of country variables) in a groupby.
        "country": pd.Categorical.from_codes(countries, dtype=_COUNTRY_TYPE).remove_unused_categories(),
        "variable": _variable_column(variables),
        "value": values,
    })


def _result(stopped, columns, raise_on_stop):
    if stopped is None:
        return RunResult("completed", None, _frame(columns))
    stop = Stop(*stopped)
    if raise_on_stop:
        raise ModelStop(stop)
    return RunResult("stopped", stop, _frame(columns))
