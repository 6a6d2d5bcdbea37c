"""Runs in the interpreter end as the program's runs end, and leave it healthy."""

import os
import pickle

import numpy as np
import pandas as pd
import pytest

import worldsim
from conftest import BASELINE, ERROR_WORLDS, PROGRAM, SOURCE, run_program

REPORTS = ["FDI.txt", "sup_dmnd.txt", "gdp.txt", "prices.txt", "stocks.txt", "welfare.txt", "poprates.txt",
           "pop_data.txt", "investR.txt", "investM.txt", "investP.txt", "migrants.txt"]
WORLDS = sorted(path.name for path in ERROR_WORLDS.iterdir())


@pytest.mark.parametrize("name", WORLDS)
def test_an_error_world_stops_as_the_program_does(name, tmp_path):
    directory = ERROR_WORLDS / name
    program = run_program("--in", directory, "--out", tmp_path / "program")
    line = next(line for line in program.stderr.splitlines() if line.startswith("Runtime error"))
    # A world that cannot be read is run from its directory, as the program runs it.
    world = directory if name == "missingInput" else worldsim.read_world(directory)

    result = worldsim.run(world, reports_to=tmp_path / "python")
    assert (result.status, str(result.stop), result.stop.number) == ("stopped", line, program.returncode)
    for report in REPORTS:
        assert (tmp_path / "python" / report).read_bytes() == (tmp_path / "program" / report).read_bytes()

    with pytest.raises(worldsim.ModelStop) as raised:
        worldsim.run(world, raise_on_stop=True)
    assert raised.value.stop == result.stop and str(raised.value) == line
    assert pickle.loads(pickle.dumps(raised.value)).stop == result.stop
    assert (raised.value.number, raised.value.year, raised.value.country) == (
        result.stop.number, result.stop.year, result.stop.country)


def test_after_the_stops_a_run_and_the_interpreter_are_as_before(tmp_path):
    for name in WORLDS:
        worldsim.run(ERROR_WORLDS / name)
    result = worldsim.run(worldsim.example_world(), reports_to=tmp_path)
    assert (result.status, result.stop) == ("completed", None)
    expected = SOURCE / "tests" / "data" / "baseline" / "expected"
    for report in REPORTS:
        assert (tmp_path / report).read_bytes() == (expected / report).read_bytes(), report
    # The interpreter's floating point is as it was: no trap, numpy's own handling.
    with np.errstate(divide="raise"):
        with pytest.raises(FloatingPointError):
            np.float64(1) / np.float64(0)
    with np.errstate(all="ignore"):
        assert np.isinf(np.float64(1) / np.float64(0)) and np.isnan(np.float64(0) / np.float64(0))


def test_a_run_writes_nothing_unless_asked(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    assert worldsim.run(worldsim.read_world(BASELINE)).status == "completed"
    assert list(tmp_path.iterdir()) == []
    with pytest.raises(TypeError):
        worldsim.run(42)


def program_data(directory, scratch):
    """The program's data.csv of the world in `directory`, its values read back exactly."""
    run_program("--in", directory, "--out", scratch, "--data")
    return pd.read_csv(scratch / "data.csv", float_precision="round_trip")


@pytest.mark.parametrize("name", ["example", "divisionByZero", "invalidOperation"])
def test_the_data_is_the_programs_data_file_bit_for_bit(name, tmp_path):
    directory = BASELINE if name == "example" else ERROR_WORLDS / name
    expected = program_data(directory, tmp_path)
    data = worldsim.run(directory).data
    assert list(data.columns) == ["year", "country", "variable", "value"]
    assert data[["year", "country", "variable"]].astype(str).values.tolist() == \
        expected[["year", "country", "variable"]].astype(str).values.tolist()
    assert np.array_equal(data.value.values.view(np.int64), expected.value.values.view(np.int64))


def test_the_variables_asked_for(tmp_path):
    everything = worldsim.run(BASELINE).data
    some = worldsim.run(BASELINE, variables=["population", "gdpPerHead"]).data
    chosen = everything[everything.variable.isin(["population", "gdpPerHead"])].reset_index(drop=True)
    pd.testing.assert_frame_equal(some, chosen, check_categorical=False)
    assert list(some.variable.cat.categories) == ["gdpPerHead", "population"]  # the dictionary's order
    with pytest.raises(ValueError, match=r"unknown variable 'gdpperhead' \(nearest: gdpPerHead"):
        worldsim.run(BASELINE, variables="gdpperhead")


def test_the_population_by_age_is_the_programs_and_adds_up_to_the_population(tmp_path):
    run_program("--in", BASELINE, "--out", tmp_path, "--data", "--ages", "five-year")
    program = pd.read_csv(tmp_path / "data.csv", float_precision="round_trip")
    bands = worldsim.run(BASELINE, variables="population", ages="five-year").data
    expected = program[program.variable.str.startswith("populationBand.") | (program.variable == "population")]
    assert np.array_equal(bands.value.values.view(np.int64), expected.value.values.view(np.int64))
    by_age = bands.pivot_table(index=["year", "country"], columns="variable", values="value", observed=True)
    assert len(by_age.columns) == 18 and len(by_age) == 7 * 102
    totals = by_age.drop(columns="population").sum(axis=1)
    assert np.allclose(totals, by_age.population, rtol=1e-12, atol=0)

    single = worldsim.run(BASELINE, variables="population", ages="single").data
    assert single.variable.nunique() == 82 and single.variable.iloc[-1] == "populationAge.80+"
    assert not worldsim.run(BASELINE).data.variable.str.startswith(("populationAge.", "populationBand.")).any()
    with pytest.raises(ValueError, match="ages is 'single', 'five-year' or None"):
        worldsim.run(BASELINE, ages="bands")


def test_a_changed_worlds_reports_directory_records_the_world_as_the_programs_out(tmp_path):
    program = run_program("--in", BASELINE, "--out", tmp_path / "program", "--set", "poor1.educationShare=0.06",
                          "--scale", "rich*.mortality.7*=0.8", "--set", "world.depreciationRate=0.05@20-30")
    assert program.returncode == 0
    world = (worldsim.read_world(BASELINE).set({"poor1.educationShare": 0.06}).scale({"rich*.mortality.7*": 0.8})
             .set({"world.depreciationRate": 0.05}, from_year=20, to_year=30))
    assert worldsim.run(world, reports_to=tmp_path / "python").status == "completed"
    for name in REPORTS + ["input.txt", "inpop.txt"]:
        assert (tmp_path / "python" / name).read_bytes() == (tmp_path / "program" / name).read_bytes(), name
    # changes.txt names its own directory and where each change came from.
    recorded = (tmp_path / "python" / "changes.txt").read_text()
    assert recorded.replace("# world.set", "# --set").replace("# world.scale", "# --scale").replace(
        "python/changes.txt", "program/changes.txt") == (tmp_path / "program" / "changes.txt").read_text()
    # The directory repeats the run, its later change included.
    again = worldsim.run(tmp_path / "python", variables="gdpPerHead").data
    pd.testing.assert_frame_equal(again, worldsim.run(world, variables="gdpPerHead").data)

    with pytest.raises(worldsim.InputError) as raised:  # never into the world read
        worldsim.run(world, reports_to=BASELINE)
    assert raised.value.exit_code == 64 and sorted(path.name for path in BASELINE.iterdir()) == [
        "inpop.txt", "input.txt"]
    stopped = worldsim.run(world, reports_to="/proc/no/such")
    assert (stopped.stop.number, stopped.stop.year) == (3, 0)

    # A run without changes into that directory leaves a record of itself, not of the change.
    for unchanged in (worldsim.example_world(), BASELINE):
        assert worldsim.run(unchanged, reports_to=tmp_path / "python").status == "completed"
        assert (tmp_path / "python" / "input.txt").read_bytes() == (BASELINE / "input.txt").read_bytes()
        assert "# No value differs from the world read." in (tmp_path / "python" / "changes.txt").read_text()


def test_the_callers_rounding_mode_changes_no_value():
    import ctypes
    import ctypes.util
    import platform

    upward = {"x86_64": 0x800, "aarch64": 0x400000}.get(platform.machine())
    if upward is None:
        pytest.skip("FE_UPWARD of this machine is not known here")
    libm = ctypes.CDLL(ctypes.util.find_library("m"))
    world = worldsim.example_world()
    nearest = worldsim.run(world, variables="gdpPerHead").data
    many = worldsim.run_many([world], "poor1.gdpPerHead.102", jobs=1)
    assert libm.fesetround(upward) == 0
    try:
        rounded_up = worldsim.run(world, variables="gdpPerHead").data
        many_up = worldsim.run_many([world], "poor1.gdpPerHead.102", jobs=1)
        mode = libm.fegetround()
    finally:
        libm.fesetround(0)
    assert mode == upward
    assert (rounded_up.value.to_numpy() == nearest.value.to_numpy()).all()
    assert many_up.value.tolist() == many.value.tolist()


def test_another_kind_of_exp_and_log_is_warned_of_as_the_program_does(tmp_path):
    import subprocess
    import sys

    if worldsim._worldsim.math_variant_warning():
        pytest.skip("this machine's exp and log are of another kind already")
    environment = {**os.environ, "GLIBC_TUNABLES": "glibc.cpu.hwcaps=-FMA"}
    child = subprocess.run([sys.executable, "-c", "import worldsim"], env=environment, capture_output=True,
                           text=True, check=True)
    shown = subprocess.run([str(PROGRAM), "--in", BASELINE, "--out", tmp_path], env=environment,
                           capture_output=True, text=True, check=True).stderr
    assert shown.startswith("worldsim: warning: this machine's exp and log are of another kind (no-fma)")
    assert f"RuntimeWarning: {shown.removeprefix('worldsim: warning: ').strip()}" in child.stderr


def test_ctrl_c_stops_a_run_between_two_years_and_raises_keyboard_interrupt(tmp_path):
    import _thread
    import threading

    reports = tmp_path / "stopped"
    gdp = reports / "gdp.txt"

    def interrupt_once_the_run_has_begun():
        while not gdp.exists():
            pass
        _thread.interrupt_main()  # as Ctrl-C

    interrupter = threading.Thread(target=interrupt_once_the_run_has_begun)
    interrupter.start()
    with pytest.raises(KeyboardInterrupt):
        worldsim.run(worldsim.example_world(), reports_to=reports)
        while interrupter.is_alive():  # the interrupt came after the run: it arrives here
            pass
    interrupter.join()
    # What the run wrote is the start of the whole run's reports, in whole lines.
    expected = (SOURCE / "tests" / "data" / "baseline" / "expected" / "gdp.txt").read_bytes()
    kept = gdp.read_bytes()
    assert expected.startswith(kept) and kept.endswith(b"\n")
    assert worldsim.run(worldsim.example_world()).status == "completed"
