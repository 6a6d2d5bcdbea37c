"""Many runs: variants of a world run side by side, their outcomes as one tidy frame."""

import os
from collections.abc import Mapping

import numpy as np
import pandas as pd

from . import _progress, _worldsim
from ._world import World, example_world


def run_many(worlds_or_changes, outcomes, *, base=None, jobs=None, progress=None, with_changes=False):
    """Run every variant and return its outcomes: a row per run and outcome.

    ``worlds_or_changes`` is a list of :class:`World` objects, of changes
    (mappings of input names to values, each set on ``base``, the example
    world by default), or a data frame with a column per input and a row per
    variant. ``outcomes`` names one outcome or a list of them as a design
    file's outcomes.csv names them: ``"poor1.gdpPerHead.102"`` (a year),
    ``"world.worldPollution.mean93-102"`` or ``".last93-102"`` (over years).

    The runs go on ``jobs`` threads (all the cores this process may use by
    default), the interpreter free meanwhile; Ctrl-C stops the runs not yet
    started. ``progress`` shows a bar (default: only in a terminal or a
    notebook). The frame has ``run`` (the variant's position, from 0),
    ``outcome``, ``value`` (NaN for a run that stopped), ``status``
    (``"completed"`` or ``"stopped"``) and ``stop``, the stop's number (the
    program's exit code) or <NA>. With ``with_changes`` (changes given as
    mappings or a frame) each row also has the variant's changed inputs, a
    column each. ``outcomes`` may also be expressions of the outcome
    language that are one number (docs/outcomes.md).
    """
    names = [outcomes] if isinstance(outcomes, str) else list(outcomes)
    if not names:
        raise ValueError("run_many needs at least one outcome, as 'poor1.gdpPerHead.102'")
    for name in names:
        if not isinstance(name, str):
            raise TypeError(f"an outcome's name is a str, not {type(name).__name__}")
        _worldsim.check_outcome(name)
    if len(set(names)) != len(names):
        raise ValueError("an outcome is named twice")
    variants = _variants(worlds_or_changes, base)
    jobs = _jobs(jobs)
    bar = _progress.Bar(len(variants)) if _progress.wanted(progress) and variants else None
    try:
        values, stops = _worldsim.run_many([world._world for world in variants], names, jobs, bar)
    except BaseException:
        if bar is not None:
            bar.interrupted()
        raise
    frame = _frame(names, values, stops)
    if with_changes:
        if isinstance(worlds_or_changes, pd.DataFrame):
            changes = worlds_or_changes.reset_index(drop=True)
        elif all(isinstance(item, Mapping) for item in worlds_or_changes):
            changes = pd.DataFrame(list(worlds_or_changes))
        else:
            raise ValueError("with_changes takes changes (mappings or a frame), not worlds")
        frame = frame.merge(changes.rename_axis("run").reset_index(), on="run", how="left")
    return frame


def _variants(worlds_or_changes, base):
    if isinstance(worlds_or_changes, pd.DataFrame):
        worlds_or_changes = worlds_or_changes.to_dict("records")
    elif isinstance(worlds_or_changes, (World, Mapping, str)):
        raise TypeError("run_many takes a list of worlds or of changes; for one world, worldsim.run")
    variants = []
    for item in worlds_or_changes:
        if isinstance(item, World):
            variants.append(item)
        elif isinstance(item, Mapping):
            if base is None:
                base = example_world()
            variants.append(base.set(item))
        else:
            raise TypeError(f"a variant is a World or a mapping of changes, not {type(item).__name__}")
    return variants


def _jobs(jobs):
    if jobs is None:
        return len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else os.cpu_count() or 1
    if isinstance(jobs, bool) or not isinstance(jobs, int) or jobs < 1:
        raise ValueError(f"jobs is a whole number of at least 1, not {jobs!r}")
    return jobs


def _frame(names, values, stops):
    runs, count = values.shape
    numbers = pd.array([pd.NA if stop is None else stop[0] for stop in stops], dtype="Int64")
    status = np.where(pd.isna(numbers), "completed", "stopped") if runs else np.array([], dtype=object)
    return pd.DataFrame({
        "run": np.repeat(np.arange(runs, dtype="int64"), count),
        "outcome": pd.Categorical(np.tile(np.array(names, dtype=object), runs), categories=names),
        "value": values.reshape(-1),
        "status": pd.Categorical(np.repeat(status, count), categories=["completed", "stopped"]),
        "stop": numbers.repeat(count) if runs else pd.array([], dtype="Int64"),
    })
