"""The input table and the variable dictionary as data frames."""

import pandas as pd

from . import _worldsim


def inputs():
    """Every input value's name, in file order, with its unit, range and meaning.

    Columns: ``name`` (as ``World.set`` takes it), ``country`` (``world``,
    ``rich1`` .. ``poor2``), ``unit``, ``range`` (as the command line writes
    it: ``[0, 1]``, ``(0, inf)``; ``(`` excludes the bound), ``low`` and
    ``high`` (the bounds as numbers; missing for a country's name), ``role``
    (``parameter``, ``starting state``, ``set by the model (...)`` or
    ``first years only (...)``: what a change in a later year means),
    ``meaning``.
    """
    return pd.DataFrame(_worldsim.input_table())


def variables():
    """Every variable of a run's data, with its unit and meaning.

    Columns: ``name``, ``unit``, ``countries`` (the countries it has values
    for), ``steps`` (the steps of the yearly cycle that compute it, as
    docs/model.md numbers them), ``taken`` (the moment of the year its value
    is taken), ``report``
    (the report file and column that print it rounded, or empty), ``ages``
    (the ``ages=`` of :func:`worldsim.run` that adds the variable:
    ``"single"`` or ``"five-year"`` for the population by age, empty for the
    standard variables, which every run keeps), ``meaning``.
    """
    return pd.DataFrame(_worldsim.variable_table())
