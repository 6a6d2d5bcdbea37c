"""worldsim from Python: worlds and their changes, runs, and the model's tables.

    import worldsim
    school = worldsim.example_world().set({"poor1.educationShare": 0.06})
    result = worldsim.run(school, reports_to="runs/school")
    worldsim.inputs()    # every input's name, unit, range and meaning
"""

import sys as _sys
import warnings as _warnings

from ._built import INTERPRETER as _INTERPRETER

try:  # Debian's numpy and pandas, and the module built for one interpreter
    import numpy as _numpy
    import pandas as _pandas
    from . import _worldsim
except ImportError as _error:
    raise ImportError(f"worldsim is built for {_INTERPRETER} (with Debian's numpy and pandas), and this is "
                      f"{_sys.executable}: {_error}; run {_INTERPRETER}, or a virtual environment made with "
                      f"{_INTERPRETER} -m venv --system-site-packages") from _error

from ._errors import InputError, ModelStop, RangeWarning, WorldFileError
from ._many import run_many
from ._run import RunResult, Stop, run
from ._tables import inputs, variables
from ._world import World, example_world, read_world
from ._worldsim import __version__
from . import ensemble, search, study
from .study import explore

# As the program and the ensemble tool warn on such a machine.
if _worldsim.math_variant_warning():
    _warnings.warn(_worldsim.math_variant_warning().removeprefix("warning: "), RuntimeWarning, stacklevel=2)

__all__ = [
    "InputError",
    "ModelStop",
    "RangeWarning",
    "RunResult",
    "Stop",
    "World",
    "WorldFileError",
    "ensemble",
    "example_world",
    "explore",
    "inputs",
    "read_world",
    "run",
    "run_many",
    "search",
    "study",
    "variables",
]
