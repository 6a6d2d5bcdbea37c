"""The input table and the variable dictionary as the program has them."""

import math

import worldsim
from conftest import BASELINE, run_program


def test_inputs_are_those_the_program_lists():
    listing = run_program("--in", BASELINE, "--list-inputs").stdout.splitlines()
    rows = [line.split("\t") for line in listing[1:]]
    inputs = worldsim.inputs()
    assert list(inputs.columns) == ["name", "country", "unit", "range", "low", "high", "role", "meaning"]
    assert inputs[["name", "unit", "range", "role"]].values.tolist() == [
        [name, unit, range_, role] for name, _, unit, range_, role in rows]
    by_name = inputs.set_index("name")
    assert by_name.loc["poor1.educationShare", ["country", "low", "high"]].tolist() == ["poor1", 0, 1]
    assert by_name.loc["world.service.productivity", "high"] == math.inf
    assert by_name.loc["rich1.name", ["low", "high"]].isna().all()
    assert inputs.meaning.str.len().min() > 0


def test_variables_are_those_of_the_data_file(tmp_path):
    assert run_program("--in", BASELINE, "--out", tmp_path, "--data").returncode == 0
    with open(tmp_path / "data.csv") as data:
        next(data)
        names = list(dict.fromkeys(line.split(",")[2] for line in data))
    table = worldsim.variables()
    assert list(table.columns) == ["name", "unit", "countries", "steps", "taken", "report", "ages", "meaning"]
    assert set(table[table.ages == ""].name) == set(names)
    assert table.ages.value_counts().to_dict() == {"": len(names), "single": 81, "five-year": 17}
    assert table.set_index("name").loc["gdpPerHead", "report"] == "gdp.txt gdpPerHead"
