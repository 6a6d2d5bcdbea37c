"""A study in one call: uncertainties crossed with levers, outcomes of the outcome language.

    import worldsim
    study = worldsim.explore(
        "runs/catch-up",
        uncertainties=[{"input": "world.depreciationRate", "change": "set", "range": [0.04, 0.08]}],
        levers=[{"name": "schoolFrom", "input": "poor1.educationShare", "change": "set",
                 "value": 0.08, "from": [1, 40]}],
        scenarios=50, policies=[{"name": "early", "schoolFrom": 1}, {"name": "late", "schoolFrom": 20}],
        outcomes={"catch_up": "poor1.gdpPerHead[102] / middle1.gdpPerHead[102]"})
    study.experiments      # a row a run: run, scenario, policy, every factor's value
    study.outcomes         # a row a run, a column an outcome

The runs are made by worldsim-ensemble into an ensemble directory of the
command line's format: ``worldsim-ensemble analyse`` works on it, and
:func:`read` reads any ensemble's directory.
"""

import json
import os
import tempfile
import warnings
from dataclasses import dataclass, field
from pathlib import Path
from typing import Optional

import numpy as np
import pandas as pd

from . import _charts, _worldsim, ensemble
from ._world import _EXAMPLE

_FACTOR_KEYS = ("name", "input", "change", "range", "distribution", "values", "from", "to", "value")


class CautionWarning(UserWarning):
    """A caution of the analysis (too few runs for an index to mean much, say)."""


@dataclass(frozen=True)
class Study:
    """An ensemble's runs as a study's frames.

    ``experiments``: a row a run: ``run``, ``scenario``, ``policy`` (a
    crossed design's; else ``scenario`` is the run and ``policy`` <NA>),
    ``policy_name`` of listed policies, and every factor's value.
    ``outcomes``: a row a run (completed runs only), ``run`` and a column an
    outcome that is one number; ``outcomes.attrs["units"]`` gives each
    outcome's unit (``attrs["trajectory_units"]`` each trajectory's).
    ``trajectory_names``: the outcomes that have a value a
    year (see :meth:`trajectories`)."""

    directory: Path
    experiments: pd.DataFrame = field(repr=False)
    outcomes: pd.DataFrame = field(repr=False)
    trajectory_names: list = field(default_factory=list)
    _long: pd.DataFrame = field(default=None, repr=False)

    def joined(self):
        """The experiments and the outcomes side by side, a row a run."""
        return self.experiments.merge(self.outcomes, on="run", how="left")

    def trajectories(self, name=None, *, form="long"):
        """The trajectory outcomes: ``form="long"`` a frame ``run, outcome,
        year, value``; ``"xarray"`` a DataArray of dimensions (run, year) of
        the outcome ``name`` (required then)."""
        frame = self._long
        if name is not None:
            if name not in self.trajectory_names:
                raise KeyError(f"no trajectory outcome {name!r} (the study's: {', '.join(self.trajectory_names) or 'none'})")
            frame = frame[frame["outcome"] == name]
        if form == "long":
            return frame.reset_index(drop=True)
        if form == "xarray":
            if name is None:
                raise ValueError("form='xarray' takes the name of one trajectory outcome")
            import xarray as xr  # Debian's python3-xarray
            wide = frame.pivot(index="run", columns="year", values="value")
            return xr.DataArray(wide.to_numpy(), coords={"run": wide.index.to_numpy(), "year": wide.columns.to_numpy()},
                                dims=("run", "year"), name=name)
        raise ValueError(f"form is 'long' or 'xarray', not {form!r}")

    def fan(self, name, *, by="policy_name"):
        """A matplotlib figure: the fan of trajectory outcome ``name`` (an
        expression's included), one a policy (``by``, a column of the
        experiments; None for one fan of every run)."""
        return _charts.fan(self, name, by=by)

    def scatter(self, factor, outcome):
        """A matplotlib figure: each run's ``outcome`` against ``factor``."""
        return _charts.scatter(self, factor, outcome)

    def analyse(self, *, discover=None, meets=(), lower_is_better=False, charts=False, resamples=None, seed=None,
                confidence=None):
        """The analysis of the study's directory by worldsim-ensemble analyse (see :func:`analyse`)."""
        return analyse(self.directory, discover=discover, meets=meets, lower_is_better=lower_is_better,
                       charts=charts, resamples=resamples, seed=seed, confidence=confidence)


@dataclass(frozen=True)
class Analysis:
    """What ``worldsim-ensemble analyse`` wrote, as frames: ``sensitivity``
    (``outcome, factor, measure, value, low, high, count``), ``policies``
    (a crossed design's policies over their scenarios, else None),
    ``discovery_trajectory`` and ``discovery_box`` (with ``discover``, else
    None), ``cautions`` (each caution's text, also issued as a
    :class:`CautionWarning`) and ``summary`` (the text printed)."""

    sensitivity: pd.DataFrame = field(repr=False)
    policies: Optional[pd.DataFrame] = field(repr=False)
    discovery_trajectory: Optional[pd.DataFrame] = field(repr=False)
    discovery_box: Optional[pd.DataFrame] = field(repr=False)
    cautions: list = field(repr=False)
    summary: str = field(repr=False)

    def index_bars(self, outcome, measures=("S1", "ST")):
        """A matplotlib figure of the outcome's indices (``measures`` of the
        sensitivity frame) with their intervals."""
        return _charts.index_bars(self, outcome, measures)

    def tradeoff(self):
        """A matplotlib figure of the discovery trajectory's coverage against density."""
        return _charts.tradeoff(self)

    def box(self, step=None):
        """The discovery box of trajectory step ``step`` (default: the chosen
        one), as a frame of factor, low and high."""
        if self.discovery_trajectory is None:
            raise ValueError("no discovery: analyse with discover='OUTCOME < VALUE'")
        rows = self.discovery_trajectory
        row = rows[rows["chosen"] == 1].iloc[0] if step is None else rows[rows["step"] == step].iloc[0]
        factors = [name[:-4] for name in rows.columns if name.endswith("_low")]
        return pd.DataFrame({"factor": factors, "low": [row[f + "_low"] for f in factors],
                             "high": [row[f + "_high"] for f in factors]})


def explore(outdir, *, uncertainties=None, levers=None, scenarios=None, policies=None, outcomes=None,
            design=None, world=None, sampling="lhs", seed=1, data=None, jobs=None, executor=None, parts=None,
            time_limit=None, progress=None):
    """Run a study into the ensemble directory ``outdir`` and return its :class:`Study`.

    ``uncertainties`` and ``levers`` are lists of factors, each a mapping
    with the keys of a design file's factor (``input``, ``change``,
    ``range`` or ``values``, ``distribution``, ``from``, ``to``, ``value``,
    ``name``); ``scenarios`` points of the uncertainties are drawn by
    ``sampling`` (grid, random, lhs or sobol; ``seed``) and crossed with
    ``policies``: a count of lever points drawn alike, or a list of mappings
    of lever names to values (``"name"`` naming the policy). Without levers
    the uncertainties are the design's factors and ``scenarios`` its
    samples. ``outcomes`` maps names to expressions of the outcome language
    (docs/outcomes.md), or lists expressions. ``design`` names a design file
    in place of all these. ``world`` is the base world's directory (default
    the example world); ``data`` the variables kept whole in data.csv.

    The runs go on all cores of this machine (``jobs`` at a time) through
    worldsim-ensemble, or, given a :class:`concurrent.futures.Executor`
    (a ``dask.distributed`` client's ``get_executor()``, say), as ``parts``
    parts of the design (default 4 a worker... at least 2), each run by
    worldsim-ensemble on a worker, then collected: every machine must see
    ``outdir`` at the same path. Calling again with the same design resumes
    the runs not yet made (and makes none when all are); a directory of
    another design raises ValueError.
    """
    outdir = Path(outdir).absolute()
    if design is not None:
        if any(x is not None for x in (uncertainties, levers, scenarios, policies, outcomes)):
            raise ValueError("give a design file or its parts (uncertainties, levers, outcomes ...), not both")
        text = Path(design).read_text()
        relative_to = Path(design).absolute().parent
    else:
        text = design_text(uncertainties=uncertainties, levers=levers, scenarios=scenarios, policies=policies,
                           outcomes=outcomes, world=world, sampling=sampling, seed=seed, data=data)
        relative_to = Path.cwd()
    existing = outdir / "design.toml"
    resume = existing.is_file()
    if resume and existing.read_text() != text:
        raise ValueError(f"{outdir} holds an ensemble of another design: give another directory, or remove it")
    with tempfile.TemporaryDirectory(prefix="worldsim-study-") as scratch:
        design_file = Path(scratch) / "design.toml"
        design_file.write_text(text)
        common = ["--relative-to", str(relative_to)]
        if time_limit is not None:
            common += ["--time-limit", repr(float(time_limit))]
        if executor is None:
            arguments = ["run", str(design_file), str(outdir), *common]
            if jobs is not None:
                arguments += ["--jobs", str(int(jobs))]
            if resume:
                arguments.append("--resume")
            if not ensemble._progress.wanted(progress):
                arguments.append("--quiet")
            ensemble._tool(arguments, progress)
        else:
            if not resume:
                ensemble._tool(["design", str(design_file), str(outdir)], progress=False)
            count = int(parts) if parts is not None else 4
            kept = str(existing)  # the copy every worker sees beside the results
            tasks = [["run", kept, str(outdir), "--part", f"{part}/{count}", "--resume", "--quiet", *common]
                     + (["--jobs", str(int(jobs))] if jobs is not None else [])
                     for part in range(1, count + 1)]
            futures = [executor.submit(_run_part, str(ensemble.program()), task) for task in tasks]
            for future in futures:
                future.result()
            ensemble._tool(["collect", str(outdir)], progress=False)
    return read(outdir)


def _run_part(program, arguments):
    """One part of a study, on an executor's worker."""
    import subprocess
    done = subprocess.run([program, *arguments], stdin=subprocess.DEVNULL, capture_output=True, text=True,
                          check=False)
    if done.returncode != 0:
        raise ensemble.EnsembleError(done.stderr.strip() or f"part {arguments} ended with {done.returncode}",
                                     done.returncode)
    return done.returncode


def design_text(*, uncertainties, levers=None, scenarios=None, policies=None, outcomes=None, world=None,
                sampling="lhs", seed=1, data=None):
    """The design file :func:`explore` runs, as text."""
    if not uncertainties:
        raise ValueError("a study needs its uncertainties: a list of factors")
    if not outcomes:
        raise ValueError("a study needs outcomes: a mapping of names to expressions, or a list of expressions")
    lines = [f"world = {_toml(str(Path(world or _EXAMPLE).absolute()))}", "", "[sampling]",
             f"method = {_toml(sampling)}"]
    if sampling != "grid":
        if scenarios is None:
            raise ValueError("give the number of scenarios")
        lines.append(f"{'scenarios' if levers else 'samples'} = {int(scenarios)}")
    listed = []
    if levers:
        if isinstance(policies, int) and not isinstance(policies, bool):
            lines.append(f"policies = {policies}")
        elif policies:
            listed = list(policies)
        elif sampling != "grid":
            raise ValueError("give policies: a count of sampled policies, or a list of mappings of lever values")
    elif policies is not None:
        raise ValueError("policies are points of levers: give the levers")
    lines.append(f"seed = {int(seed)}")
    for kind, factors in (("factor" if not levers else "uncertainty", uncertainties), ("lever", levers or [])):
        for factor in factors:
            unknown = set(factor) - set(_FACTOR_KEYS)
            if unknown:
                raise ValueError(f"unknown key {sorted(unknown)[0]!r} of a factor (the keys: {', '.join(_FACTOR_KEYS)})")
            lines += ["", f"[[{kind}]]"] + [f"{key} = {_toml(value)}" for key, value in factor.items()]
    for policy in listed:
        lines += ["", "[[policy]]"] + [f"{_key(key)} = {_toml(value)}" for key, value in policy.items()]
    named = outcomes.items() if isinstance(outcomes, dict) else [(None, text) for text in
                                                                   ([outcomes] if isinstance(outcomes, str) else outcomes)]
    for name, expression in named:
        lines += ["", "[[outcome]]"] + ([f"name = {_toml(name)}"] if name is not None else []) + \
                 [f"expression = {_toml(expression)}"]
    if data:
        lines += ["", "[data]", f"variables = {_toml(list(data))}"]
    return "\n".join(lines) + "\n"


def _key(key):
    return key if key.replace("_", "").replace("-", "").isalnum() else json.dumps(key)


def _toml(value):
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, (int, np.integer)):
        return str(int(value))
    if isinstance(value, (float, np.floating)):
        return repr(float(value))
    if isinstance(value, str):
        return json.dumps(value)
    if isinstance(value, (list, tuple)):
        return "[" + ", ".join(_toml(item) for item in value) + "]"
    raise TypeError(f"a design value is a number, a text or a list, not {type(value).__name__}")


def read(outdir):
    """The :class:`Study` of the ensemble in ``outdir`` (any ensemble's, made
    here or by the command line or Slurm), finished or not."""
    results = ensemble.read(outdir)
    names = _policy_names(Path(outdir) / "design.toml")
    crossed = _crossed(Path(outdir) / "design.toml")
    experiments = results.design.rename(columns={"block": "scenario", "point": "policy"}) if crossed else \
        results.design.drop(columns=["block", "point"]).assign(scenario=results.design["run"], policy=pd.NA)
    experiments["policy"] = experiments["policy"].astype("Int64")
    if names:
        experiments.insert(3, "policy_name", pd.Categorical([names[p - 1] for p in experiments["policy"]],
                                                            categories=names))
    columns = ["run", "scenario", "policy"] + (["policy_name"] if names else [])
    experiments = experiments[columns + [c for c in experiments.columns if c not in columns]]
    long = results.outcomes
    outcome_names = [str(name) for name in long["outcome"].cat.categories] if len(long) else []
    declared = _declared_names(Path(outdir) / "design.toml")
    trajectory = long["outcome"].astype(str).str.extract(r"^(.*)\[(\d+)\]$") if len(long) else pd.DataFrame()
    is_year = (trajectory[0].notna() & trajectory[0].isin(declared)) if len(long) else pd.Series(dtype=bool)
    scalar = long[~is_year] if len(long) else long
    wide = scalar.pivot(index="run", columns="outcome", values="value") if len(scalar) else pd.DataFrame()
    wide.columns = [str(c) for c in wide.columns]
    wide = wide[[n for n in outcome_names if n in wide.columns]].reset_index() if len(wide) else \
        pd.DataFrame({"run": pd.Series(dtype="int64")})
    wide.columns.name = None
    trajectories = pd.DataFrame({"run": long["run"][is_year], "outcome": trajectory[0][is_year],
                                 "year": trajectory[1][is_year].astype("int64"),
                                 "value": long["value"][is_year]}) if len(long) else \
        pd.DataFrame(columns=["run", "outcome", "year", "value"])
    trajectory_names = list(pd.unique(trajectories["outcome"]))
    trajectories["outcome"] = pd.Categorical(trajectories["outcome"], categories=trajectory_names)
    wide.attrs["units"] = {name: _unit(name, Path(outdir) / "design.toml") for name in wide.columns if name != "run"}
    wide.attrs["trajectory_units"] = {name: _unit(name, Path(outdir) / "design.toml") for name in trajectory_names}
    return Study(directory=Path(outdir), experiments=experiments, outcomes=wide, trajectory_names=trajectory_names,
                 _long=trajectories.sort_values(["outcome", "run", "year"], kind="stable", ignore_index=True))


def _design(design_file):
    import tomllib  # Python 3.11
    return tomllib.loads(Path(design_file).read_text())


def _declared_names(design_file):
    """The names the design gives its outcomes (of a trajectory, without the years)."""
    try:
        design = _design(design_file)
    except (ImportError, OSError, ValueError):
        return set()
    names = set(design.get("outcomes", {}))
    for outcome in design.get("outcome", []):
        names.add(outcome.get("name", outcome.get("expression", "")))
    return names


def _crossed(design_file):
    try:
        design = _design(design_file)
    except (ImportError, OSError, ValueError):
        return False
    return "uncertainty" in design or "lever" in design


def _policy_names(design_file):
    try:
        policies = _design(design_file).get("policy", [])
    except (ImportError, OSError, ValueError):
        return []
    return [policy.get("name", f"policy {i + 1}") for i, policy in enumerate(policies)]


def _unit(name, design_file):
    """The unit of an outcome as the outcome language finds it; empty when it cannot tell."""
    try:
        design = _design(design_file)
    except (ImportError, OSError, ValueError):
        return ""
    expressions = {**design.get("outcomes", {})}
    for outcome in design.get("outcome", []):
        if "expression" in outcome:
            expressions[outcome.get("name", outcome["expression"])] = outcome["expression"]
        elif "variable" in outcome:
            expressions[outcome.get("name", name)] = f"{outcome['country']}.{outcome['variable']}[1]"
    try:
        return _worldsim.outcome_info(expressions.get(name, name))["unit"]
    except ValueError:
        return ""


def analyse(outdir, *, discover=None, meets=(), lower_is_better=False, charts=False, resamples=None, seed=None,
            confidence=None):
    """Analyse the ensemble in ``outdir`` by the analysis of ``worldsim-ensemble
    analyse``, bound in this process (the command line's numbers, bit for
    bit: the same function) and return its :class:`Analysis`:
    ``discover`` a condition for scenario discovery (``"catch_up < 1"``),
    ``meets`` conditions whose share of scenarios each policy of a crossed
    design meets, ``lower_is_better`` for the regret, ``charts`` to draw
    them, and the bootstrap's ``resamples``, ``seed`` and ``confidence``.
    Each caution is issued as a :class:`CautionWarning`."""
    outdir = Path(outdir)
    conditions = [meets] if isinstance(meets, str) else list(meets)
    try:
        code, summary = _worldsim.analyse_directory(str(outdir), discover, conditions, bool(lower_is_better),
                                                    bool(charts), resamples, seed, confidence)
    except _worldsim.NotAnEnsembleError as error:
        raise ensemble.EnsembleError(str(error), 4) from None
    if code not in (0, ensemble._RANK_CORRELATIONS_ONLY):
        raise ensemble.EnsembleError(f"the analysis of {outdir} ended with exit code {code}", code)
    cautions = []
    outcome = None
    for line in summary.splitlines():
        if line and not line.startswith(" ") and ": " in line:
            outcome = line.split(":", 1)[0]
        if line.strip().startswith("caution: "):
            text = line.strip()[len("caution: "):]
            cautions.append(f"{outcome}: {text}" if outcome else text)
            warnings.warn(cautions[-1], CautionWarning, stacklevel=2)

    def table(name, categories=()):
        path = outdir / name
        return ensemble._csv(path, categories=categories) if path.is_file() else None

    return Analysis(sensitivity=table("sensitivity.csv", ["outcome", "factor", "measure"]),
                    policies=table("policies.csv", ["outcome", "name"]),
                    discovery_trajectory=table("discovery_trajectory.csv") if discover else None,
                    discovery_box=table("discovery_box.csv") if discover else None,
                    cautions=cautions, summary=summary)
