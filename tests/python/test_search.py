"""Searches and calibrations from Python: the tool's files as frames, its refusals as exceptions."""

import pandas as pd
import pytest

import worldsim
import worldsim.search
from worldsim.ensemble import EnsembleError
from conftest import BASELINE

SEARCH = f"""
world = "{BASELINE}"
[search]
algorithm = "nsga2"
population = 8
generations = 2
seed = 2
[robustness]
scenarios = 5
seed = 1
[[lever]]
name = "education"
input = "poor1.educationShare"
change = "set"
range = [0.01, 0.08]
from = [1, 20]
[[objective]]
name = "catchUp"
outcome = "poor1.gdpPerHead.102 >= middle1.gdpPerHead.102"
statistic = "share"
sense = "maximise"
[[objective]]
name = "gdp"
outcome = "poor1.gdpPerHead.102"
statistic = "mean"
sense = "maximise"
[[uncertainty]]
name = "poorTechnology"
input = "poor*.technology"
change = "scale"
range = [0.8, 1.1]
"""


def test_a_search_gives_its_policies_front_and_convergence_as_frames(tmp_path):
    (tmp_path / "search.toml").write_text(SEARCH)
    found = worldsim.search.run(tmp_path / "search.toml", tmp_path / "out", jobs=2, charts=False)
    assert list(found.evaluations.policy) == list(range(1, 25))
    assert list(found.evaluations.columns[:4]) == ["policy", "generation", "education", "education.from"]
    assert found.evaluations.feasible.all()
    assert found.evaluations["education.from"].between(1, 20).all()
    assert set(found.front.policy) <= set(found.evaluations.policy)
    assert list(found.convergence.generation) == [0, 1, 2]
    assert found.convergence.hypervolume.is_monotonic_increasing
    assert len(found.scenarios) == 5
    # the same as the files the tool wrote, read back exactly
    pd.testing.assert_frame_equal(found.front, worldsim.search.read(tmp_path / "out").front)


def test_a_bad_design_raises_with_exit_code_64_before_anything_runs(tmp_path):
    (tmp_path / "search.toml").write_text(SEARCH.replace("scenarios = 5", "scenarios = 0"))
    with pytest.raises(EnsembleError, match="the scenario set is empty") as raised:
        worldsim.search.run(tmp_path / "search.toml", tmp_path / "out")
    assert raised.value.exit_code == 64
    assert not (tmp_path / "out").exists()


def test_a_calibration_gives_its_fit_and_residuals(tmp_path):
    base = worldsim.run(worldsim.example_world().set({"poor1.educationShare": 0.05}), variables=["gdpPerHead"])
    series = base.data
    rows = series[(series.country == "poor1") & (series.variable == "gdpPerHead") & (series.year % 25 == 0)]
    targets = rows[["country", "variable", "year", "value"]].astype({"country": str, "variable": str})
    targets.to_csv(tmp_path / "targets.csv", index=False, float_format="%.17g")
    (tmp_path / "calibrate.toml").write_text(f"""
world = "{BASELINE}"
[calibration]
targets = "targets.csv"
restarts = 2
evaluations = 60
method = "sbplx"
[[lever]]
name = "education"
input = "poor1.educationShare"
change = "set"
range = [0.02, 0.1]
""")
    fit = worldsim.search.calibrate(tmp_path / "calibrate.toml", tmp_path / "fit", jobs=2, charts=False)
    assert list(fit.fitted.input) == ["education"]
    assert fit.fitted.fitted[0] == pytest.approx(0.05, rel=0.02)
    assert len(fit.residuals) == len(targets) and len(fit.restarts) == 2
