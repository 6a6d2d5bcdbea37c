"""A study in one call: a crossed ensemble into a directory of the command line's
format, resumed when called again, the same on an executor, analysed by the
command line's own numbers."""

import concurrent.futures
import subprocess
import warnings

import pandas as pd
import pytest

import worldsim
from worldsim import ensemble, study

UNCERTAINTIES = [{"input": "world.depreciationRate", "change": "set", "range": [0.04, 0.08]},
                 {"name": "fertility", "input": "poor1.fertility.*", "change": "scale", "range": [0.7, 1.3]}]
LEVERS = [{"name": "schoolFrom", "input": "poor1.educationShare", "change": "set", "value": 0.08,
           "from": [1, 40]}]
POLICIES = [{"name": "early", "schoolFrom": 1}, {"name": "year 20", "schoolFrom": 20}]
OUTCOMES = {"catch_up": "poor1.gdpPerHead[102] / middle1.gdpPerHead[102]",
            "passes": "first_year(poor1.gdpPerHead > middle1.gdpPerHead)",
            "ratio": "poor1.gdpPerHead[100:102] / middle1.gdpPerHead[100:102]",
            "poor1.gdpPerHead[102]": "poor1.gdpPerHead[102]"}


def explore(directory, **options):
    return worldsim.explore(directory, uncertainties=UNCERTAINTIES, levers=LEVERS, scenarios=4, policies=POLICIES,
                            outcomes=OUTCOMES, **options)


def test_a_crossed_study_is_the_command_lines_ensemble_of_its_design(tmp_path):
    result = explore(tmp_path / "study")
    experiments = result.experiments
    assert list(experiments.columns) == ["run", "scenario", "policy", "policy_name", "world.depreciationRate",
                                         "fertility", "schoolFrom"]
    assert list(experiments.run) == list(range(1, 9))
    assert list(experiments.scenario) == [1, 1, 2, 2, 3, 3, 4, 4]
    assert list(experiments.policy_name) == ["early", "year 20"] * 4
    assert list(experiments.schoolFrom) == [1, 20] * 4
    # No empty groups of the categorical policy names.
    assert len(experiments.groupby("policy_name", observed=True)) == 2
    assert list(result.outcomes.columns) == ["run", "catch_up", "passes", "poor1.gdpPerHead[102]"]
    assert result.outcomes.attrs["units"] == {"catch_up": "ratio", "passes": "year",
                                              "poor1.gdpPerHead[102]": "base prices per person"}
    assert result.outcomes.attrs["trajectory_units"] == {"ratio": "ratio"}
    joined = result.joined()
    assert len(joined) == 8 and "schoolFrom" in joined and "catch_up" in joined
    long = result.trajectories("ratio")
    assert list(long.columns) == ["run", "outcome", "year", "value"] and len(long) == 8 * 3
    array = result.trajectories("ratio", form="xarray")
    assert array.dims == ("run", "year") and list(array.year.values) == [100, 101, 102]
    assert array.sel(run=3, year=102).item() == long[(long.run == 3) & (long.year == 102)].value.item()

    # The command line makes the same ensemble of the directory's design, to the byte.
    again = tmp_path / "command-line"
    subprocess.run([str(ensemble.program()), "run", str(tmp_path / "study" / "design.toml"), str(again), "-q"],
                   check=True)
    read_back = study.read(again)
    pd.testing.assert_frame_equal(read_back.outcomes, result.outcomes)
    pd.testing.assert_frame_equal(read_back.experiments, result.experiments)


def test_calling_again_resumes_and_another_design_is_refused(tmp_path):
    first = explore(tmp_path / "study")
    status = (tmp_path / "study" / "status.csv").read_text()
    lines = status.splitlines()
    # As if interrupted: the last three runs not recorded.
    (tmp_path / "study" / "status.csv").write_text("\n".join(lines[:-3]) + "\n")
    again = explore(tmp_path / "study")
    assert sorted(again.outcomes.run) == sorted(first.outcomes.run)
    pd.testing.assert_frame_equal(again.outcomes.sort_values("run", ignore_index=True),
                                  first.outcomes.sort_values("run", ignore_index=True))
    with pytest.raises(ValueError, match="another design"):
        worldsim.explore(tmp_path / "study", uncertainties=UNCERTAINTIES, scenarios=3, outcomes=OUTCOMES)


@pytest.mark.parametrize("kind", ["threads", "dask"])
def test_an_executor_gives_the_outcomes_of_the_machines_own_run(tmp_path, kind):
    own = explore(tmp_path / "own")
    if kind == "threads":
        with concurrent.futures.ThreadPoolExecutor(2) as pool:
            spread = explore(tmp_path / "spread", executor=pool, parts=3)
    else:
        distributed = pytest.importorskip("distributed")
        with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                      dashboard_address=None) as cluster, distributed.Client(cluster) as client:
            spread = explore(tmp_path / "spread", executor=client.get_executor(), parts=3)
    pd.testing.assert_frame_equal(spread.outcomes, own.outcomes)
    pd.testing.assert_frame_equal(spread.experiments, own.experiments)


def test_the_analysis_is_the_command_lines_with_cautions_as_warnings(tmp_path):
    result = explore(tmp_path / "study")
    analysis = result.analyse(discover="catch_up < 4", meets="catch_up > 4")
    # The files the command line writes for the same options, read as they are.
    command = [str(ensemble.program()), "analyse", str(tmp_path / "study"), "--no-charts", "--discover",
               "catch_up < 4", "--meets", "catch_up > 4"]
    printed = subprocess.run(command, check=False, capture_output=True, text=True).stdout
    assert printed == analysis.summary
    pd.testing.assert_frame_equal(analysis.sensitivity, ensemble._csv(tmp_path / "study" / "sensitivity.csv",
                                                                      ["outcome", "factor", "measure"]))
    policies = analysis.policies
    assert list(policies[policies.outcome == "catch_up"].name) == ["early", "year 20"]
    assert set(policies.columns) >= {"scenarios", "median", "meets", "mean_regret", "max_regret"}
    box = analysis.box()
    assert list(box.columns) == ["factor", "low", "high"]
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    for figure in (result.fan("ratio"), result.scatter("fertility", "catch_up"), analysis.tradeoff()):
        assert isinstance(figure, matplotlib.figure.Figure) and figure.axes[0].has_data()
        plt.close(figure)

    # Sobol indices of a small Saltelli design, with its caution.
    sobol = worldsim.explore(tmp_path / "sobol", uncertainties=UNCERTAINTIES, scenarios=8, sampling="saltelli",
                             outcomes=OUTCOMES)
    with pytest.warns(study.CautionWarning, match="too few"):
        indices = sobol.analyse()
    assert {"S1", "ST"} <= set(indices.sensitivity.measure)
    bars = indices.index_bars("catch_up")
    assert len(bars.axes[0].patches) == 2 * len(UNCERTAINTIES)
    plt.close(bars)
    assert any("catch_up: " in caution for caution in indices.cautions)


def test_run_many_takes_expressions():
    frame = worldsim.run_many([worldsim.example_world()], ["poor1.gdpPerHead.102", "middle1.gdpPerHead.102",
                                                          "poor1.gdpPerHead[102] / middle1.gdpPerHead[102]"])
    values = list(frame.value)
    assert values[2] == values[0] / values[1]
    with pytest.raises(ValueError, match="column 1: no variable 'gdpPerHed'"):
        worldsim.run_many([worldsim.example_world()], ["poor1.gdpPerHed[102] / 2"])
    with pytest.raises(ValueError, match="one value a year"):
        worldsim.run_many([worldsim.example_world()], ["poor1.gdpPerHead[*] / 2"])


def test_run_frames_fit_pandas():
    world = worldsim.example_world()
    # An empty list keeps no variable; the run is the same run.
    none = worldsim.run(world, variables=[])
    assert none.data.empty and none.status == "completed"
    late = worldsim.run(world, variables=["gdpPerHead", "worldPollution"], years=range(100, 103))
    assert sorted(late.data.year.unique()) == [100, 101, 102]
    # No world group of a country variable, nor a country group of a world variable.
    per_head = worldsim.run(world, variables="gdpPerHead")
    assert "world" not in per_head.data.groupby("country").size().index
    wide = per_head.wide("gdpPerHead")
    assert wide.shape == (102, 7) and wide.loc[102, "poor1"] == per_head.data.query(
        "year == 102 and country == 'poor1'").value.item()
    array = late.to_xarray()
    assert array.dims == ("variable", "year", "country")
    assert array.sel(variable="gdpPerHead", year=102, country="poor1").item() == wide.loc[102, "poor1"]

    changes = [{"poor1.educationShare": 0.04}, {"poor1.educationShare": 0.06}]
    joined = worldsim.run_many(changes, ["poor1.gdpPerHead.102", "poor1.gdpPerHead[102] * 2"], with_changes=True)
    assert list(joined.columns) == ["run", "outcome", "value", "status", "stop", "poor1.educationShare"]
    assert list(joined["poor1.educationShare"]) == [0.04, 0.04, 0.06, 0.06]
    assert joined.value[1] == joined.value[0] * 2


def test_the_bound_analysis_refuses_what_the_command_line_refuses(tmp_path):
    with pytest.raises(ensemble.EnsembleError) as raised:
        study.analyse(tmp_path)
    assert raised.value.exit_code == 4 and "is not an ensemble output directory" in str(raised.value)
    explore(tmp_path / "study")
    with pytest.raises(ValueError):
        study.analyse(tmp_path / "study", discover="catch_up <")
