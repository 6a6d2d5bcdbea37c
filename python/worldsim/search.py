"""Robust searches of policies and calibrations to target series, run by the
ensemble tool, and their results as data frames.

    import worldsim.search
    found = worldsim.search.run("examples/search.toml", "runs/search")
    found.front             # the non-dominated policies
    fit = worldsim.search.calibrate("calibrate.toml", "runs/fit")
    fit.fitted              # the fitted inputs and their spread over the restarts
"""

import os
from dataclasses import dataclass, field
from pathlib import Path

import pandas as pd

from . import _progress
from .ensemble import EnsembleError, _csv, _tool


@dataclass(frozen=True)
class SearchResults:
    """What a search's output directory holds, as frames.

    ``evaluations``: a row per policy evaluated (``policy, generation``, each
    decision, each objective and constraint, ``feasible, failed_runs`` and
    the point ``x.NAME`` the algorithm chose); ``front``: the non-dominated
    ones, in the same columns; ``convergence``: ``generation, evaluations,
    front, hypervolume``; ``scenarios``: each scenario's uncertainties."""

    directory: Path
    evaluations: pd.DataFrame = field(repr=False)
    front: pd.DataFrame = field(repr=False)
    convergence: pd.DataFrame = field(repr=False)
    scenarios: pd.DataFrame = field(repr=False)
    summary: str = field(repr=False)


@dataclass(frozen=True)
class CalibrationResults:
    """What a calibration's output directory holds, as frames.

    ``fitted``: ``input, fitted, least, greatest, near_restarts`` (the spread
    over the restarts within 10 % of the least distance); ``restarts``: each
    restart's distance, how it ended and its fit; ``residuals``: each
    target's ``target, weight, fitted, residual``; ``trajectories``: the
    best fit's series, ``country, variable, year, value``."""

    directory: Path
    fitted: pd.DataFrame = field(repr=False)
    restarts: pd.DataFrame = field(repr=False)
    residuals: pd.DataFrame = field(repr=False)
    trajectories: pd.DataFrame = field(repr=False)
    summary: str = field(repr=False)


def run(design, outdir, *, jobs=None, resume=False, time_limit=None, charts=True, progress=None):
    """Run the search of the design file ``design`` into ``outdir`` and return :func:`read` of it.

    ``jobs`` runs at a time (default one per core), ``resume`` continues an
    interrupted search of the same design (to the result an uninterrupted
    one gives), ``time_limit`` the seconds a run may take (default the
    design's), ``charts`` draws the charts in ``outdir/charts`` (gnuplot).
    ``progress`` shows a line a generation (default: only in a terminal or
    notebook). Raises :class:`worldsim.ensemble.EnsembleError` when the tool
    fails (``exit_code`` 64 for a bad design, found before anything runs;
    130 interrupted).
    """
    _tool(_arguments("search", design, outdir, jobs, resume, time_limit, charts, progress), progress)
    return read(outdir)


def calibrate(design, outdir, *, jobs=None, resume=False, time_limit=None, charts=True, progress=None):
    """Fit the levers of the calibration design ``design`` to its targets into ``outdir``
    and return :func:`read_calibration` of it; the options as :func:`run` takes them."""
    _tool(_arguments("calibrate", design, outdir, jobs, resume, time_limit, charts, progress), progress)
    return read_calibration(outdir)


def read(outdir):
    """The :class:`SearchResults` of the search in ``outdir``, as far as it went.
    Raises :class:`worldsim.ensemble.EnsembleError` (exit code 4) for a
    directory that holds no search."""
    directory = _holding(outdir, "evaluations.csv", "search")
    return SearchResults(
        directory=directory,
        evaluations=_policies(directory / "evaluations.csv"),
        front=_policies(directory / "front.csv"),
        convergence=_csv(directory / "convergence.csv"),
        scenarios=_csv(directory / "scenarios.csv"),
        summary=_summary(directory),
    )


def read_calibration(outdir):
    """The :class:`CalibrationResults` of the calibration in ``outdir``. Raises
    :class:`worldsim.ensemble.EnsembleError` (exit code 4) for a directory that
    holds no finished calibration."""
    directory = _holding(outdir, "fitted.csv", "finished calibration")
    return CalibrationResults(
        directory=directory,
        fitted=_csv(directory / "fitted.csv", text=["input"]),
        restarts=_csv(directory / "restarts.csv", text=["result"]),
        residuals=_csv(directory / "residuals.csv", categories=["country", "variable"]),
        trajectories=_csv(directory / "trajectories.csv", categories=["country", "variable"]),
        summary=_summary(directory),
    )


def _arguments(command, design, outdir, jobs, resume, time_limit, charts, progress):
    arguments = [command, os.fspath(design), os.fspath(outdir)]
    if jobs is not None:
        arguments += ["--jobs", str(int(jobs))]
    if resume:
        arguments.append("--resume")
    if time_limit is not None:
        arguments += ["--time-limit", repr(float(time_limit))]
    if not charts:
        arguments.append("--no-charts")
    if not _progress.wanted(progress):
        arguments.append("--quiet")
    return arguments


def _holding(outdir, table, what):
    directory = Path(outdir)
    if not (directory / table).is_file():
        raise EnsembleError(f"{directory} holds no {what} (no {table})", 4)
    return directory


def _policies(path):
    frame = _csv(path)
    if "feasible" in frame:
        frame["feasible"] = frame["feasible"].astype(bool)
    return frame


def _summary(directory):
    summary = directory / "summary.txt"
    return summary.read_text() if summary.is_file() else ""
