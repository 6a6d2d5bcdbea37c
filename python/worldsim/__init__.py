"""worldsim from Python: worlds and their changes, runs, and the model's tables.

    import worldsim
    school = worldsim.example_world().set({"poor1.educationShare": 0.06})
    result = worldsim.run(school, reports_to="runs/school")
    worldsim.inputs()    # every input's name, unit, range and meaning
"""

from ._errors import InputError, ModelStop, RangeWarning, WorldFileError
from ._many import run_many
from ._run import RunResult, Stop, run
from ._tables import inputs, variables
from ._world import World, example_world, read_world
from ._worldsim import __version__
from . import ensemble, search, study
from .study import explore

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
