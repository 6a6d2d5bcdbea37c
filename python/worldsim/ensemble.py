"""Ensembles of a design file, run by the ensemble tool, and their results as data frames.

    import worldsim.ensemble
    results = worldsim.ensemble.run("examples/ensemble.toml", "runs/ensemble")
    results.outcomes.pivot(index="run", columns="outcome", values="value")
    results.analysis        # the sensitivity measures
"""

import os
import signal
import subprocess
import sys
import threading
import warnings
from dataclasses import dataclass, field
from pathlib import Path
from typing import Optional

import pandas as pd

from . import _progress

_BIN = Path(__file__).resolve().parent / "bin"

# The exit code of the analysis that wrote the rank correlations only (the
# design's method gives no indices): not a failure.
_RANK_CORRELATIONS_ONLY = 5


class EnsembleError(RuntimeError):
    """The ensemble tool failed: its message, and ``exit_code`` its exit code
    (1 an error before or while running, 4 no ensemble in the directory, 64
    a bad option, 130 interrupted)."""

    def __init__(self, message, exit_code):
        super().__init__(message)
        self.exit_code = exit_code


class EnsembleWarning(UserWarning):
    """A warning of the ensemble tool's (a factor that sets an input outside its range)."""


@dataclass(frozen=True)
class Results:
    """What an ensemble's output directory holds, as frames.

    ``design``: a row per run, its block, point and factor values;
    ``status``: how each run ended (``status``, ``exit_code``, ``year``,
    ``routine``, ``message``, ``seconds``); ``outcomes``: ``run, outcome,
    value`` of the completed runs; ``data``: ``run, year, country, variable,
    value`` of the variables the design keeps whole (empty when none);
    ``analysis``: the sensitivity measures (``outcome, factor, measure,
    value, low, high, count``), None until analysed. All by run."""

    directory: Path
    design: pd.DataFrame = field(repr=False)
    status: pd.DataFrame = field(repr=False)
    outcomes: pd.DataFrame = field(repr=False)
    data: pd.DataFrame = field(repr=False)
    analysis: Optional[pd.DataFrame] = field(repr=False)
    summary: str = field(repr=False)


def program():
    """The ensemble tool this package runs: ``$WORLDSIM_ENSEMBLE``, else the one it comes with."""
    return Path(os.environ.get("WORLDSIM_ENSEMBLE", _BIN / "worldsim-ensemble"))


def run(design, outdir, *, jobs=None, resume=False, time_limit=None, analyse=True, charts=False,
        progress=None):
    """Run every variant of the design file ``design`` into ``outdir`` and return :func:`read` of it.

    ``jobs`` runs at a time (default one per core), ``resume`` continues an
    interrupted ensemble of the same design, ``time_limit`` the seconds a run
    may take (default the design's); then, with ``analyse``, the sensitivity
    analysis (with ``charts``, its charts in ``outdir/charts``, drawn by
    gnuplot). ``progress`` shows the tool's progress (default: only in a
    terminal or notebook). Ctrl-C stops the ensemble cleanly (``resume``
    continues it). Raises :class:`EnsembleError` when the tool fails.
    """
    arguments = ["run", os.fspath(design), os.fspath(outdir)]
    if jobs is not None:
        arguments += ["--jobs", str(int(jobs))]
    if resume:
        arguments.append("--resume")
    if time_limit is not None:
        arguments += ["--time-limit", repr(float(time_limit))]
    if not _progress.wanted(progress):
        arguments.append("--quiet")
    _tool(arguments, progress)
    if analyse:
        _analyse(outdir, charts)
    return read(outdir)


def analyse(outdir, *, charts=False):
    """Write the sensitivity measures of the ensemble in ``outdir`` (sensitivity.csv,
    sensitivity.txt; with ``charts`` the charts too) and return them as a frame."""
    return _analyse(outdir, charts)


def _analyse(outdir, charts):
    arguments = ["analyse", os.fspath(outdir)] + ([] if charts else ["--no-charts"])
    _tool(arguments, progress=False, accepted=(0, _RANK_CORRELATIONS_ONLY))
    return _csv(Path(outdir) / "sensitivity.csv")


def read(outdir):
    """The :class:`Results` of the ensemble in ``outdir``, finished or not (the
    runs recorded so far). Raises :class:`EnsembleError` (exit code 4) for a
    directory that holds no ensemble."""
    directory = Path(outdir)
    if not (directory / "design.csv").is_file():
        raise EnsembleError(f"{directory} holds no ensemble (no design.csv)", 4)
    summary = directory / "summary.txt"
    sensitivity = directory / "sensitivity.csv"
    return Results(
        directory=directory,
        design=_csv(directory / "design.csv"),
        status=_csv(directory / "status.csv", text=["status", "routine", "message"]),
        outcomes=_csv(directory / "outcomes.csv", categories=["outcome"]),
        data=_csv(directory / "data.csv", categories=["country", "variable"]),
        analysis=_csv(sensitivity, categories=["outcome", "factor", "measure"]) if sensitivity.is_file() else None,
        summary=summary.read_text() if summary.is_file() else "",
    )


def _csv(path, categories=(), text=()):
    """A table of the tool's, by run, its numbers read back exactly as written."""
    if not path.is_file():
        return pd.DataFrame()
    frame = pd.read_csv(path, float_precision="round_trip", keep_default_na=False,
                        na_values=[""], dtype={name: str for name in text})
    for name in text:
        if name in frame:
            frame[name] = frame[name].fillna("")
    for name in categories:  # in the order the file first names them: the design's
        if name in frame:
            frame[name] = pd.Categorical(frame[name], categories=pd.unique(frame[name]))
    for name in ("exit_code", "year"):
        if name in frame and frame[name].dtype.kind == "f":
            frame[name] = frame[name].astype("Int64")
    if "run" in frame:
        frame = frame.sort_values("run", kind="stable", ignore_index=True)
    return frame


def _tool(arguments, progress, accepted=(0,)):
    """Runs the ensemble tool: its progress shown on a terminal as it draws it,
    relayed elsewhere when asked; a failure raised with its message."""
    tool = program()
    if not tool.is_file():
        raise EnsembleError(f"the ensemble tool {tool} is missing: build it with make python "
                            "(or name it in WORLDSIM_ENSEMBLE)", 1)
    shown = _progress.wanted(progress)
    on_terminal = shown and sys.stderr is not None and sys.stderr.isatty()
    child = subprocess.Popen([str(tool), *arguments], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=None if on_terminal else subprocess.PIPE, text=True, errors="replace")
    # The output read beside the messages: a long summary must not fill its
    # pipe while the messages are read.
    output_lines = []
    reader = threading.Thread(target=lambda: output_lines.extend(child.stdout), daemon=True)
    reader.start()
    try:
        errors = []
        if child.stderr is not None:
            for line in child.stderr:
                errors.append(line)
                if shown:
                    print(line, end="", file=sys.stderr, flush=True)
                elif ": warning: " in line:
                    warnings.warn(line.rstrip("\n").split(": warning: ", 1)[1], EnsembleWarning, stacklevel=3)
        child.wait()
        reader.join()
        output = "".join(output_lines)
    except KeyboardInterrupt:
        child.send_signal(signal.SIGINT)  # the tool stops cleanly, as on Ctrl-C
        child.wait()
        raise
    if child.returncode not in accepted:
        message = "".join(errors).strip() or f"{tool.name} {arguments[0]} ended with exit code {child.returncode}"
        raise EnsembleError(message, child.returncode)
    return output


__all__ = ["EnsembleError", "EnsembleWarning", "Results", "analyse", "program", "read", "run"]


def __dir__():  # what the module offers, not what it imports
    return sorted(__all__)
