"""Worlds changed from Python are the worlds the command line makes."""

import pickle
import warnings

import pytest

import worldsim
from worldsim import World
from conftest import BASELINE, ERROR_WORLDS, file_text, run_program

WARNING_PREFIX = "worldsim: warning: "


def in_python_words(message):
    """The command line's advice as a Python user follows it."""
    return (message.replace("(worldsim --list-inputs lists them)", "(worldsim.inputs() lists them)")
            .replace("with --out DIR", "with reports_to=")
            .replace(" with --scenario ", " with .apply_scenario('").replace("changes.txt first", "changes.txt') first"))

# Each case: the steps made from Python, and the command line's arguments
# for the same changes. A step is (method, argument).
CHANGES = {
    "a number set": ([("set", {"poor1.educationShare": 0.06})], ["--set", "poor1.educationShare=0.06"]),
    "a pattern scaled": ([("scale", {"rich*.mortality.7*": 0.8})], ["--scale", "rich*.mortality.7*=0.8"]),
    "set then scaled": (
        [("set", {"poor1.educationShare": 0.06}), ("scale", {"poor1.educationShare": 2})],
        ["--set", "poor1.educationShare=0.06", "--scale", "poor1.educationShare=2"],
    ),
    "scaled then set, the set winning": (
        [("scale", {"poor1.educationShare": 2}), ("set", {"poor1.educationShare": "0.0600"})],
        ["--scale", "poor1.educationShare=2", "--set", "poor1.educationShare=0.0600"],
    ),
    "a name and a value out of range": (
        [("set", {"rich1.name": "Atlantis", "poor1.educationShare": 2})],
        ["--set", "rich1.name=Atlantis", "--set", "poor1.educationShare=2"],
    ),
    "an age share, its sum off 1": ([("set", {"poor2.ageShare.80+": 0.5})], ["--set", "poor2.ageShare.80+=0.5"]),
    "a scenario file": ([("apply_scenario", "SCENARIO")], ["--scenario", "SCENARIO"]),
    "a set from a later year, out of range": (
        [("set", {"poor1.educationShare": 1.5}, {"from_year": 20})], ["--set", "poor1.educationShare=1.5@20"]),
    "a path scaled, after a change of the start": (
        [("set", {"rich1.interestRate": 0.05}), ("scale", {"poor*.educationShare": 1.5}, {"from_year": 10, "to_year": 30})],
        ["--set", "rich1.interestRate=0.05", "--scale", "poor*.educationShare=1.5@10-30"],
    ),
    "a set inside a path, the set standing from its year": (
        [("set", {"poor*.educationShare": 0.06}, {"from_year": 20, "to_year": 30}),
         ("set", {"poor1.educationShare": 0.02}, {"from_year": 25})],
        ["--set", "poor*.educationShare=0.06@20-30", "--set", "poor1.educationShare=0.02@25"],
    ),
    "a change in a later year, replaced by a later change of the start": (
        [("set", {"poor1.educationShare": 0.02}, {"from_year": 25}), ("set", {"poor1.educationShare": 0.03})],
        ["--set", "poor1.educationShare=0.02@25", "--set", "poor1.educationShare=0.03"],
    ),
}

SCENARIO = """# Older rich countries
rich*.mortality.7* *= 0.8
world.depreciationRate = 0.06   # capital lasts longer
rich2.name = "New Land"
poor1.educationShare = 0.06 from 20 to 30
"""


def made(world, steps, scenario):
    for method, argument, *years in steps:
        world = getattr(world, method)(scenario if argument == "SCENARIO" else argument, **dict(*years))
    return world


@pytest.mark.parametrize("case", CHANGES)
def test_changes_make_the_programs_world(case, scratch):
    steps, arguments = CHANGES[case]
    scenario = scratch / "scenario.txt"
    scenario.write_text(SCENARIO)
    arguments = [str(scenario) if a == "SCENARIO" else a for a in arguments]
    program = run_program("--in", BASELINE, "--out", scratch / "run", *arguments)
    assert program.returncode == 0, program.stderr

    original = worldsim.read_world(BASELINE)
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        world = made(original, steps, scenario)

    assert world.input_text == file_text(scratch / "run" / "input.txt")
    assert world.inpop_text == file_text(scratch / "run" / "inpop.txt")
    expected = [line.removeprefix(WARNING_PREFIX) for line in program.stderr.splitlines()
                if line.startswith(WARNING_PREFIX)]
    assert [str(w.message) for w in caught] == expected
    assert [(w.category, w.filename) for w in caught] == [(worldsim.RangeWarning, __file__)] * len(caught)
    # Its run is the program's run of the world with the same changes, and
    # so is the run of the directory the program recorded it in.
    assert worldsim.run(world, reports_to=scratch / "python").status == "completed"
    assert worldsim.run(scratch / "run", reports_to=scratch / "again").status == "completed"
    for report in ("gdp.txt", "pop_data.txt", "welfare.txt", "migrants.txt"):
        assert (scratch / "python" / report).read_bytes() == (scratch / "run" / report).read_bytes()
        assert (scratch / "again" / report).read_bytes() == (scratch / "run" / report).read_bytes()
    # The world read stays as it was.
    assert original.input_text == file_text(BASELINE / "input.txt")
    assert original.inpop_text == file_text(BASELINE / "inpop.txt")
    assert original.changes().empty


def test_a_recorded_run_with_later_changes_takes_no_further_change(scratch):
    arguments = ["--in", BASELINE, "--out", scratch / "timed", "--set", "poor1.educationShare=0.06@20"]
    assert run_program(*arguments).returncode == 0
    refused = run_program("--in", scratch / "timed", "--out", scratch / "more", "--set", "rich1.interestRate=0.05")
    with pytest.raises(worldsim.InputError) as raised:
        worldsim.read_world(scratch / "timed").set({"rich1.interestRate": 0.05})
    assert (str(raised.value), raised.value.exit_code) == (
        in_python_words(refused.stderr.strip().removeprefix("worldsim: ")), refused.returncode)
    assert f".apply_scenario('{scratch / 'timed' / 'changes.txt'}') first" in str(raised.value)
    # Pickled, it keeps its changes in later years.
    copy = pickle.loads(pickle.dumps(worldsim.read_world(scratch / "timed")))
    assert worldsim.run(copy, reports_to=scratch / "copy").status == "completed"
    assert (scratch / "copy" / "gdp.txt").read_bytes() == (scratch / "timed" / "gdp.txt").read_bytes()
    assert (scratch / "copy" / "gdp.txt").read_bytes() != (BASELINE.parent.parent / "tests" / "data" / "baseline"
                                                         / "expected" / "gdp.txt").read_bytes()


def test_values_are_the_listing_of_the_program():
    program = run_program("--in", BASELINE, "--list-inputs", "--scale", "*.interestRate=1.1")
    listed = [line.split("\t") for line in program.stdout.splitlines()[1:]]
    world = worldsim.read_world(BASELINE).scale({"*.interestRate": 1.1})
    values = world.values()
    assert list(values.index) == [name for name, *_ in listed if not name.endswith(".name")]
    assert all(values[name] == float(value) for name, value, *_ in listed if name in values.index)
    assert world["rich2.name"] == dict((n, v) for n, v, *_ in listed)["rich2.name"]
    assert list(world.values("poor*.interestRate").index) == ["poor1.interestRate", "poor2.interestRate"]
    assert list(world.changed().name) == [name for name in values.index if name.endswith(".interestRate")]


def test_a_warning_is_given_by_the_step_that_moves_the_value():
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        world = worldsim.example_world().set({"poor1.educationShare": 2})
        world.set({"poor2.educationShare": 0.05}).scale({"rich1.interestRate": 1.1})
    assert [str(w.message) for w in caught] == ["poor1.educationShare = 2 lies outside its range [0, 1)"]


# Each case: the change from Python, the command line's arguments, and what
# the origin "--set" or "--scale" is in Python.
ERRORS = {
    "unknown name": (("set", {"poor1.educationshare": 0.06}), ["--set", "poor1.educationshare=0.06"]),
    "pattern of nothing": (("scale", {"rich*.noSuchRate": 2}), ["--scale", "rich*.noSuchRate=2"]),
    "value not a number": (("set", {"world.depreciationRate": "0,06"}), ["--set", "world.depreciationRate=0,06"]),
    "not a real": (("set", {"world.depreciationRate": float("nan")}), ["--set", "world.depreciationRate=nan"]),
    "name scaled": (("scale", {"rich1.name": 2}), ["--scale", "rich1.name=2"]),
    "name too long": (("set", {"rich1.name": "Atlantis Major"}), ["--set", "rich1.name=Atlantis Major"]),
    "product beyond a real": (("scale", {"rich1.population": 1e308}), ["--scale", "rich1.population=1e+308"]),
    "scenario line": (("apply_scenario", "rich1.interestRate + 2\n"), ["--scenario", "SCENARIO"]),
    "scenario missing": (("apply_scenario", None), ["--scenario", "SCENARIO"]),
}


@pytest.mark.parametrize("case", ERRORS)
def test_errors_are_the_programs(case, scratch):
    (method, argument), arguments = ERRORS[case]
    scenario = scratch / "scenario.txt"
    if method == "apply_scenario":
        if argument is not None:
            scenario.write_text(argument)
        argument = scenario
    arguments = [str(scenario) if a == "SCENARIO" else a for a in arguments]
    program = run_program("--in", BASELINE, "--out", scratch / "run", *arguments)
    assert program.returncode in (64, 65, 66, 67, 68)
    world = worldsim.read_world(BASELINE)
    with pytest.raises(worldsim.InputError) as raised:
        getattr(world, method)(argument)
    message = program.stderr.strip().removeprefix("worldsim: ")
    message = message.replace("--set", "world.set", 1).replace("--scale", "world.scale", 1)
    assert str(raised.value) == in_python_words(message)
    assert "--" not in str(raised.value).removeprefix(str(scenario))
    assert raised.value.exit_code == program.returncode


def test_a_world_that_cannot_be_read(scratch):
    missing = run_program("--in", ERROR_WORLDS / "missingInput", "--out", scratch)
    with pytest.raises(worldsim.WorldFileError) as raised:
        worldsim.read_world(ERROR_WORLDS / "missingInput")
    assert (str(raised.value), raised.value.exit_code) == (missing.stderr.strip(), missing.returncode)
    assert isinstance(raised.value, OSError)

    # A value that is not a number is found when the values are read.
    world = worldsim.read_world(ERROR_WORLDS / "badNumber")
    bad = run_program("--in", ERROR_WORLDS / "badNumber", "--out", scratch / "run", "--set", "rich1.interestRate=0.05")
    with pytest.raises(worldsim.InputError) as raised:
        world.set({"rich1.interestRate": 0.05})
    assert (str(raised.value), raised.value.exit_code) == (bad.stderr.strip(), bad.returncode)


def test_lookups_and_arguments_that_are_not_names_or_values():
    world = worldsim.example_world()
    with pytest.raises(KeyError, match=r"unknown input 'rich1\.interestrate' \(nearest: rich1\.interestRate"):
        world["rich1.interestrate"]
    with pytest.raises(KeyError, match="pattern"):
        world["rich*.interestRate"]
    for bad in ({"rich1.interestRate": True}, {"rich1.interestRate": None}, {1: 0.05}):
        with pytest.raises(TypeError):
            world.set(bad)
    # Pairs keep their order, so the same value may be changed twice.
    twice = world.set([("rich1.interestRate", 0.05), ("rich1.interestRate", 0.06)])
    assert twice["rich1.interestRate"] == 0.06
    # A Series of values, as values() gives them, sets them by name.
    dearer = world.set(world.values("poor*.interestRate") * 2)
    assert dearer.values("poor*.interestRate").tolist() == [0.22, 0.22]


def test_arguments_python_itself_would_refuse(tmp_path):
    world = worldsim.example_world()
    (tmp_path / "sc.txt").write_text("rich1.interestRate = 0.05\n")
    refusals = [
        # A NUL would cut the path short, as open() refuses it.
        (ValueError, "embedded null byte", lambda: world.apply_scenario(f"{tmp_path}/sc.txt\0.bak")),
        (ValueError, "embedded null byte", lambda: worldsim.read_world(f"{BASELINE}\0x")),
        (ValueError, "embedded null byte", lambda: worldsim.run(world, reports_to=f"{tmp_path}/zz\0x")),
        (ValueError, "embedded null byte", lambda: worldsim.run(f"{BASELINE}\0x")),
        (ValueError, "empty path", lambda: worldsim.run(world, reports_to="")),
        (TypeError, "not a bool", lambda: world.set({"rich1.interestRate": 0.05}, from_year=True)),
        (TypeError, "not a bool", lambda: world.set({"rich1.interestRate": 0.05}, from_year=20, to_year=False)),
        # Python's words, not the binding's.
        (TypeError, "a pattern is a str, not int", lambda: world.values(3)),
        (TypeError, "an input's name is a str, not int", lambda: world[3]),
        (TypeError, "a variable's name is a str, not int", lambda: worldsim.run(world, variables=[1])),
    ]
    for kind, words, call in refusals:
        with pytest.raises(kind, match=words):
            call()
    assert sorted(path.name for path in tmp_path.iterdir()) == ["sc.txt"]


def test_changed_values_are_typed_as_the_world_gives_them():
    world = worldsim.example_world().set({"poor1.educationShare": 0.06})
    assert world.changed().dtypes.tolist()[1:] == ["float64", "float64"]
    assert world.changed().after.tolist() == [world["poor1.educationShare"]]
    renamed = world.set({"rich1.name": "Atlantis"})
    assert renamed.changed().values.tolist() == [["rich1.name", "rich1", "Atlantis"],
                                                 ["poor1.educationShare", world.changed().before[0], 0.06]]


def test_a_pickle_names_its_format_and_refuses_what_it_cannot_make():
    world = worldsim.example_world().set({"poor1.educationShare": 0.06})
    engine = type(world._world)
    state = world._world.__getstate__()
    assert state[0] == 2  # the format, in front
    assert pickle.loads(pickle.dumps(world)).changed().equals(world.changed())

    def unpickled(pickled_state):
        engine_world = engine.__new__(engine)
        engine_world.__setstate__(pickled_state)
        return World(engine_world)

    assert unpickled(state[1:]).changed().equals(world.changed())  # format 1 had no number in front
    shifted = [(b"shift",) + tuple(state[6][0][1:])]
    for broken, words in [((3,) + state[1:], "format 3"), (state[:6] + (shifted,) + state[7:], "'shift'")]:
        with pytest.raises(ValueError, match=words):
            unpickled(broken)


def test_files_and_paths_need_not_be_utf8(tmp_path):
    # A Latin-1 name and comment, in a directory whose name is not UTF-8
    # either: every byte comes back as it was.
    directory = tmp_path / "caf\udce9"
    directory.mkdir()
    (directory / "input.txt").write_bytes((BASELINE / "input.txt").read_bytes()
                                          .replace(b"rich1\r\n", b"C\xf4te\r\n", 1)
                                          .replace(b"productivity", b"productivit\xe9"))
    (directory / "inpop.txt").write_bytes((BASELINE / "inpop.txt").read_bytes())
    world = worldsim.read_world(directory)
    assert (world.directory, world["rich1.name"]) == (str(directory), "C\udcf4te")
    assert world.input_text.encode("utf-8", "surrogateescape") == (directory / "input.txt").read_bytes()
    renamed = world.set({"rich1.name": "Atlantis"})
    assert renamed.changed().values.tolist() == [["rich1.name", "C\udcf4te", "Atlantis"]]

    scenario = directory / "bad.txt"
    scenario.write_bytes(b"rich1.interestRate + 2 # d\xe9j\xe0\n")
    with pytest.raises(worldsim.InputError, match="line 1: cannot read 'rich1.interestRate \\+ 2'"):
        world.apply_scenario(scenario)

    # Pickled, the world is the same bytes, and its changes are made anew.
    scaled = renamed.scale({"*.interestRate": 1.1})
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        copy = pickle.loads(pickle.dumps(scaled))
    assert (copy.input_text, copy.inpop_text, copy.directory) == (scaled.input_text, scaled.inpop_text, str(directory))
    assert copy.changes().values.tolist() == [["rich1.name", "=", "Atlantis", 1, 1, "world.set"],
                                              ["*.interestRate", "*=", "1.1", 1, 1, "world.scale"]]
    assert copy.set({"rich2.name": "Beta"}).changed().name.tolist()[:3] == [
        "rich1.name", "rich1.interestRate", "rich2.name"]
