"""Many runs side by side give what the same runs one by one give."""

import os
import subprocess
import sys
from pathlib import Path

import numpy as np
import pandas as pd
import pytest

import worldsim
from conftest import ERROR_WORLDS

OUTCOMES = ["poor1.gdpPerHead.102", "world.worldPollution.mean93-102", "rich1.population.last1-50",
            "middle2.gdpPerHead.1"]


def outcome_of(data, name):
    """An outcome from a single run's data frame: the value of a year, or the
    mean (summed year by year) or last value over years."""
    country, variable, years = name.split(".")
    rows = data[(data.country == country) & (data.variable == variable)]
    if years.isdigit():
        first = last = int(years)
        statistic = "last"
    else:
        statistic, span = years[:4], years[4:]
        first, last = map(int, span.split("-"))
    values = list(rows[(rows.year >= first) & (rows.year <= last)].sort_values("year").value)
    if not values:
        return np.nan
    return sum(values) / len(values) if statistic == "mean" else values[-1]


def test_two_hundred_variants_equal_two_hundred_single_runs():
    base = worldsim.example_world()
    stopping = [worldsim.read_world(ERROR_WORLDS / name)
                for name in ["badNumber", "divisionByZero", "overflow", "zeroInterest"]]
    worlds = [base.set({"poor1.educationShare": 0.03 + 0.0002 * i, "world.depreciationRate": 0.04 + 0.0001 * i})
              for i in range(196)]
    for position, world in zip([0, 57, 123, 199], stopping):
        worlds.insert(position, world)

    many = worldsim.run_many(worlds, outcomes=OUTCOMES, jobs=7)

    assert list(many.columns) == ["run", "outcome", "value", "status", "stop"]
    assert len(many) == 200 * len(OUTCOMES)
    for run, world in enumerate(worlds):
        single = worldsim.run(world, variables=["gdpPerHead", "worldPollution", "population"])
        rows = many[many.run == run]
        assert list(rows.outcome) == OUTCOMES
        assert set(rows.status) == {single.status}
        if single.stop is None:
            expected = [outcome_of(single.data, name) for name in OUTCOMES]
            assert rows.value.tolist() == expected, run  # bit for bit
            assert rows.stop.isna().all()
        else:
            assert rows.value.isna().all()
            assert set(rows.stop) == {single.stop.number}, run


def test_a_stopped_variant_shows_its_number_beside_the_others():
    base = worldsim.example_world()
    worlds = [base, worldsim.read_world(ERROR_WORLDS / "divisionByZero"), base.set({"rich1.name": "Atlantis"})]
    many = worldsim.run_many(worlds, "poor1.gdpPerHead.102")
    assert many.status.tolist() == ["completed", "stopped", "completed"]
    assert many.stop.tolist() == [pd.NA, 200, pd.NA]
    assert many.value[0] == many.value[2] and np.isnan(many.value[1])


def test_changes_are_set_on_the_base_world_as_rows_of_a_frame_or_mappings():
    base = worldsim.example_world().scale({"rich*.mortality.7*": 0.8})
    changes = pd.DataFrame({"poor1.educationShare": [0.04, 0.05, 0.06], "world.depreciationRate": [0.05, 0.06, 0.07]})
    from_frame = worldsim.run_many(changes, OUTCOMES[:2], base=base)
    from_mappings = worldsim.run_many(changes.to_dict("records"), OUTCOMES[:2], base=base)
    from_worlds = worldsim.run_many([base.set(row) for row in changes.to_dict("records")], OUTCOMES[:2])
    pd.testing.assert_frame_equal(from_frame, from_mappings)
    pd.testing.assert_frame_equal(from_frame, from_worlds)
    # The default base is the example world.
    plain = worldsim.run_many([{"poor1.educationShare": 0.04}], OUTCOMES[0])
    assert plain.value[0] == worldsim.run_many([worldsim.example_world().set({"poor1.educationShare": 0.04})],
                                               OUTCOMES[0]).value[0]
    assert plain.value[0] != from_frame.value[0]


@pytest.mark.parametrize("name, message", [
    ("poor1.gdpPerhead.102", "unknown outcome 'poor1.gdpPerhead.102': no variable 'gdpPerhead' "
                             "(nearest: poor1.gdpPerHead.102, poor2.gdpPerHead.102, rich1.gdpPerHead.102)"),
    ("poor3.gdpPerHead.mean93-102", "no country 'poor3' (rich1, rich2, middle1, middle2, middle3, poor1, poor2 "
                                    "or world) (nearest: poor1.gdpPerHead.mean93-102, poor2.gdpPerHead.mean93-102"),
    ("world.gdpPerHead.102", "the data file has no gdpPerHead for world (nearest: "),
    ("poor1.gdpPerHead.103", "year 103 is outside the run's years 1..102"),
    ("poor1.gdpPerHead.last90-80", "the years are reversed"),
    ("poor1.gdpPerHead", "an outcome is COUNTRY.VARIABLE.YEAR or COUNTRY.VARIABLE.meanFIRST-LAST"),
    ("poor1.gdpPerHead.median1-2", "an outcome is COUNTRY.VARIABLE.YEAR"),
])
def test_a_bad_outcome_name_is_refused_before_any_run(name, message, capsys):
    with pytest.raises(ValueError) as raised:
        worldsim.run_many([worldsim.example_world()] * 100, ["poor1.gdpPerHead.102", name], progress=True)
    assert message in str(raised.value)
    assert capsys.readouterr().err == ""  # not one run started


@pytest.mark.parametrize("arguments, error", [
    (([worldsim.example_world()], []), ValueError),
    (([worldsim.example_world()], ["poor1.gdpPerHead.102"] * 2), ValueError),
    ((worldsim.example_world(), "poor1.gdpPerHead.102"), TypeError),
    (([42], "poor1.gdpPerHead.102"), TypeError),
])
def test_other_bad_arguments(arguments, error):
    with pytest.raises(error):
        worldsim.run_many(*arguments)
    with pytest.raises(ValueError):
        worldsim.run_many([worldsim.example_world()], "poor1.gdpPerHead.102", jobs=0)


@pytest.mark.parametrize("progress, shown", [(None, False), (False, False), (True, True)])
def test_progress_only_where_asked_or_on_a_terminal(progress, shown, capsys):
    worldsim.run_many([worldsim.example_world()] * 3, "poor1.gdpPerHead.102", progress=progress)
    err = capsys.readouterr().err
    if shown:
        assert err.startswith("\r[") and "\r[" + "#" * 30 + "] 3/3 runs, " in err and err.endswith(" s\n")
    else:
        assert err == ""


def test_an_interrupt_stops_the_runs_not_started_and_the_next_call_is_whole():
    import _thread
    import threading
    import time

    worlds = [worldsim.example_world()] * 3000
    # The pace of this machine now, loaded or not: 3000 runs take 75 times this.
    started = time.monotonic()
    worldsim.run_many(worlds[:40], "poor1.gdpPerHead.102", jobs=2)
    forty = time.monotonic() - started
    timer = threading.Timer(0.3, _thread.interrupt_main)  # as Ctrl-C
    timer.start()
    started = time.monotonic()
    with pytest.raises(KeyboardInterrupt):
        worldsim.run_many(worlds, "poor1.gdpPerHead.102", jobs=2)
    assert time.monotonic() - started < 0.3 + 25 * forty  # a third of what all 3000 would take
    timer.join()
    again = worldsim.run_many(worlds[:4], "poor1.gdpPerHead.102", jobs=2)
    assert (again.status == "completed").all() and again.value.nunique() == 1


def test_threads_the_machine_refuses_leave_the_runs_to_those_that_started(tmp_path):
    # A child interpreter whose address space holds only a few more thread stacks.
    script = tmp_path / "threads.py"
    script.write_text("""
import resource, warnings
import worldsim
worlds = [worldsim.example_world()] * 40
worldsim.run_many(worlds[:2], "poor1.gdpPerHead.102", jobs=2)
size = next(int(line.split()[1]) for line in open("/proc/self/status") if line.startswith("VmSize")) * 1024
resource.setrlimit(resource.RLIMIT_AS, (size + 30 * 2**20, resource.RLIM_INFINITY))
with warnings.catch_warnings(record=True) as caught:
    warnings.simplefilter("always")
    result = worldsim.run_many(worlds, "poor1.gdpPerHead.102", jobs=64)
print((result.status == "completed").all(), [str(warning.message) for warning in caught])
""")
    package = str(Path(worldsim.__file__).resolve().parents[1])
    child = subprocess.run([sys.executable, str(script)], capture_output=True, text=True, check=False,
                           env={**os.environ, "PYTHONPATH": package})
    assert child.returncode == 0, child.stderr
    assert child.stdout.startswith("True ['run_many: ") and " of 40 threads started (" in child.stdout, child.stdout
