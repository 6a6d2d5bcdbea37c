"""Runs of a world."""


def run(world, variables=None, *, raise_on_stop=False, reports_to=None):
    """Run ``world`` (a :class:`World`, or the directory of one) for the years 1 to 102.

    Not available yet in this version of the package.
    """
    raise NotImplementedError("worldsim.run is not available in this build yet")
