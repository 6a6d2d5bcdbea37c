"""worldsim from Python: worlds, their changes and the model's tables.

>>> import worldsim
>>> world = worldsim.example_world().set({"poor1.educationShare": 0.06})
>>> worldsim.inputs().head()
"""

from ._errors import InputError, RangeWarning, WorldFileError
from ._run import run
from ._tables import inputs, variables
from ._world import World, example_world, read_world
from ._worldsim import __version__

__all__ = [
    "InputError",
    "RangeWarning",
    "World",
    "WorldFileError",
    "example_world",
    "inputs",
    "read_world",
    "run",
    "variables",
]
