"""The ensemble tool from Python: its results as frames, equal to the same variants run by run_many."""

import numpy as np
import pandas as pd
import pytest

import worldsim
import worldsim.ensemble
from conftest import BASELINE

DESIGN = f"""
world = "{BASELINE}"
[sampling]
method = "lhs"
samples = 12
seed = 3
[[factor]]
name = "depreciation"
input = "world.depreciationRate"
change = "set"
range = [0.04, 0.08]
[[factor]]
name = "education"
input = "*.educationShare"
change = "scale"
range = [0.8, 1.25]
[[outcome]]
variable = "gdpPerHead"
country = "poor1"
year = 102
[[outcome]]
variable = "worldPollution"
country = "world"
years = [93, 102]
statistic = "mean"
[[outcome]]
variable = "population"
country = "rich1"
years = [1, 50]
statistic = "last"
[data]
variables = ["gdpPerHead"]
countries = ["poor1"]
"""


@pytest.fixture(scope="module")
def results(tmp_path_factory):
    directory = tmp_path_factory.mktemp("ensemble")
    (directory / "design.toml").write_text(DESIGN)
    return worldsim.ensemble.run(directory / "design.toml", directory / "out", jobs=4)


def test_the_ensembles_outcomes_are_run_manys_of_the_same_variants(results):
    assert list(results.design.run) == list(range(1, 13))
    assert (results.status.status == "completed").all() and results.status.year.isna().all()
    base = worldsim.example_world()
    worlds = [base.set({"world.depreciationRate": row.depreciation}).scale({"*.educationShare": row.education})
              for row in results.design.itertuples()]
    names = list(results.outcomes.outcome.cat.categories)
    assert names == ["poor1.gdpPerHead.102", "world.worldPollution.mean93-102", "rich1.population.last1-50"]
    many = worldsim.run_many(worlds, names)
    expected = many.assign(run=many.run + 1)[["run", "outcome", "value"]]
    got = results.outcomes.sort_values(["run", "outcome"], ignore_index=True)
    assert got.value.tolist() == expected.value.tolist()  # bit for bit
    assert got.run.tolist() == expected.run.tolist()

    first = worldsim.run(worlds[0], variables="gdpPerHead").data
    kept = results.data[results.data.run == 1]
    assert kept.value.tolist() == first[first.country == "poor1"].value.tolist()


def test_the_analysis_and_the_summary_are_read(results):
    assert set(results.analysis.measure) == {"spearman"}
    assert set(results.analysis.factor) == {"depreciation", "education"}
    assert "runs recorded: 12 of 12" in results.summary
    again = worldsim.ensemble.read(results.directory)
    pd.testing.assert_frame_equal(again.outcomes, results.outcomes)


def test_the_tools_failures_are_errors_with_its_message(results, tmp_path):
    with pytest.raises(worldsim.ensemble.EnsembleError) as raised:
        worldsim.ensemble.run(results.directory.parent / "design.toml", results.directory)
    assert raised.value.exit_code == 1 and "already exists" in str(raised.value)
    with pytest.raises(worldsim.ensemble.EnsembleError) as raised:
        worldsim.ensemble.read(tmp_path)
    assert raised.value.exit_code == 4
    (tmp_path / "bad.toml").write_text(DESIGN.replace('"gdpPerHead"\ncountry', '"gdpPerHed"\ncountry'))
    with pytest.raises(worldsim.ensemble.EnsembleError) as raised:
        worldsim.ensemble.run(tmp_path / "bad.toml", tmp_path / "out")
    assert "gdpPerHed" in str(raised.value) and not (tmp_path / "out").exists()
