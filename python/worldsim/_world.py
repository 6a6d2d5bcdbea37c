"""Worlds: the two input files of a world held in memory, and changes to them."""

import numbers
import operator
import os
import warnings
from pathlib import Path

import pandas as pd

from . import _worldsim
from ._errors import InputError, RangeWarning
from ._paths import engine_path

_EXAMPLE = Path(__file__).resolve().parent / "example"


def read_world(directory="."):
    """Read the world of ``directory`` (its ``input.txt`` and ``inpop.txt``).

    Raises :class:`WorldFileError` when a file cannot be read. The values
    are read when they are first needed: a value that is not a number
    raises :class:`InputError` from ``set``, ``scale``, ``values`` ... (and
    stops a run of the world, as it stops the program).
    """
    return World(_worldsim.read_world(engine_path(directory, "read_world")))


def example_world():
    """The example world that comes with worldsim (``examples/baseline``)."""
    return read_world(_EXAMPLE)


def _value_text(name, value):
    """The text a value stands for: a ``str`` as given (as on the command
    line), a real number as the shortest text that reads back as exactly it."""
    if isinstance(value, str):
        return value
    if isinstance(value, bool) or not isinstance(value, numbers.Real):
        raise TypeError(f"the value for {name!r} is a number or a str, not {type(value).__name__}")
    return _worldsim.number_text(float(value))


def _require_name(name, what):
    if not isinstance(name, str):
        raise TypeError(f"{what} is a str, not {type(name).__name__}")


def _typed(name, text):
    """A value's text as ``world[name]`` gives the value: a str for a country's name, else a float."""
    return text if name.endswith(".name") else float(text)


def _assignments(changes):
    """(name, text) pairs from a mapping, a Series or pairs, in their order."""
    items = changes.items() if hasattr(changes, "items") else changes
    assignments = []
    for name, value in items:
        if not isinstance(name, str):
            raise TypeError(f"an input's name is a str, not {type(name).__name__}")
        assignments.append((name, _value_text(name, value)))
    return assignments


def _warn(messages):
    prefix = "worldsim: warning: "
    for message in messages:
        # stacklevel 3: the caller of the World method that calls this.
        warnings.warn(message.removeprefix(prefix), RangeWarning, stacklevel=3)


class World:
    """A world: the two input files, as read from a directory, with changes made.

    A world never changes: ``set``, ``scale`` and ``apply_scenario`` return
    a new one. Names and patterns are those of ``worldsim.inputs()`` and of
    the command line's ``--set``, ``--scale`` and ``--scenario``; changes
    apply in the order made, a later change to a value winning.
    """

    def __init__(self, engine_world):
        self._world = engine_world

    @property
    def directory(self):
        """The directory the world was read from."""
        return self._world.directory or "."

    def set(self, values, *, from_year=None, to_year=None):
        """A new world with ``values`` set: ``{"poor1.educationShare": 0.06}``.

        ``values`` maps names or patterns to values (a dict, a Series, or
        (name, value) pairs, which may change one value twice); a
        number is written as the shortest text that reads back as exactly
        it, a ``str`` as given (``"rich1.name": "Atlantis"``). Raises
        :class:`InputError` (nothing changed) for an unknown name, naming
        the nearest ones; warns with :class:`RangeWarning` for a value
        outside its range.

        With ``from_year`` the change waits for that year and the run makes
        it at the year's start (``--set NAME=VALUE@20``); with ``to_year``
        too, the value moves along a line from the one in force before
        ``from_year`` and reaches its target in ``to_year``
        (``NAME=VALUE@20-30``).
        """
        world, messages = self._changed("set", values, from_year, to_year)
        _warn(messages)
        return world

    def scale(self, factors, *, from_year=None, to_year=None):
        """A new world with values multiplied: ``{"rich*.mortality.7*": 0.8}``.

        The product is written as the shortest text that reads back as
        exactly it, as ``worldsim --scale`` writes it. ``from_year`` and
        ``to_year`` as for ``set``: the value in force before ``from_year``
        is multiplied.
        """
        world, messages = self._changed("scale", factors, from_year, to_year)
        _warn(messages)
        return world

    def apply_scenario(self, path):
        """A new world with the changes of the scenario file ``path`` made in its order."""
        world, messages = self._world.with_scenario(engine_path(path, "apply_scenario"))
        _warn(messages)
        return World(world)

    def _changed(self, kind, changes, from_year, to_year):
        if from_year is None and to_year is not None:
            raise TypeError("to_year needs from_year: the year the change starts")
        for name, year in (("from_year", from_year), ("to_year", to_year)):
            if isinstance(year, bool):
                raise TypeError(f"{name} is a year (an int), not a bool")
        first = 1 if from_year is None else operator.index(from_year)
        last = first if to_year is None else operator.index(to_year)
        world, messages = self._world.with_assignments(kind, _assignments(changes), "world." + kind,
                                                       first, last)
        return World(world), messages

    def values(self, pattern="*"):
        """The number inputs in file order, as a float Series indexed by name:
        all of them, or those ``pattern`` stands for (``"poor*.interestRate"``)."""
        _require_name(pattern, "a pattern")
        chosen = set(_worldsim.inputs_matching(pattern))
        if not chosen:  # the command line's message for a name or pattern of nothing
            self._world.with_assignments("set", [(pattern, "0")], "world.values")
        named = [(name, value) for name, value in self._world.values()
                 if name in chosen and not isinstance(value, str)]
        return pd.Series([value for _, value in named], dtype="float64", name="value",
                         index=pd.Index([name for name, _ in named], name="name", dtype=object))

    def __getitem__(self, name):
        """The value of one input: a float, or a str for a country's name."""
        _require_name(name, "an input's name")
        if "*" not in name:  # a name as the tables spell it, whatever spelling was given
            name = next(iter(_worldsim.inputs_matching(name)), name)
        for input_name, value in self._world.values():
            if input_name == name:
                return value
        if "*" in name:
            raise KeyError(f"world[{name!r}]: a pattern; world.values({name!r}) gives its values")
        try:  # the command line's message, naming the nearest names
            self._world.with_assignments("set", [(name, "0")], "world[]")
        except InputError as error:
            raise KeyError(str(error)) from None
        raise KeyError(name)

    def changes(self):
        """The changes made since the world was read, in order: a frame of
        ``name`` (name or pattern as given), ``operation`` (``=`` or ``*=``),
        ``value`` (the value's or factor's text), ``from_year`` and
        ``to_year`` (1 and 1 for a change of the world the run starts
        from) and ``origin``."""
        return pd.DataFrame(self._world.changes(),
                            columns=["name", "operation", "value", "from_year", "to_year", "origin"])

    def changed(self):
        """The values of the world the run starts from that differ from the
        world read: ``name``, ``before``, ``after`` (floats, or the texts of
        a country's name, as ``world[name]`` gives them). Changes in later
        years are not among them: see ``changes()``."""
        rows = [(name, _typed(name, before), _typed(name, after)) for name, before, after in self._world.changed()]
        frame = pd.DataFrame(rows, columns=["name", "before", "after"])
        if not any(name.endswith(".name") for name, _, _ in rows):
            frame = frame.astype({"before": "float64", "after": "float64"})
        return frame

    @property
    def input_text(self):
        """The text of input.txt with the changes made (everything else kept as read)."""
        return self._world.input_text.decode("utf-8", "surrogateescape")

    @property
    def inpop_text(self):
        """The text of inpop.txt with the changes made."""
        return self._world.inpop_text.decode("utf-8", "surrogateescape")

    def __reduce__(self):  # pickled as the files read and the changes made
        return (World, (self._world,))

    def __repr__(self):
        count = len(self._world.changes())
        made = "no changes" if count == 0 else f"{count} change{'s' if count > 1 else ''}"
        return f"<worldsim.World read from {self.directory!r}, {made}>"
