"""The exceptions and warnings of worldsim, with the command line's messages in Python's words."""

import re

# What the command line's messages advise, as a Python user does it.
_PYTHON_WORDS = [
    (re.compile(r"\(worldsim --list-inputs lists them\)"), "(worldsim.inputs() lists them)"),
    (re.compile(r"name another directory with --out DIR"), "name another directory with reports_to="),
    (re.compile(r"with --scenario (.*?changes\.txt) first"), r"with .apply_scenario('\1') first"),
]


def _in_python_words(message):
    for phrase, words in _PYTHON_WORDS:
        message = phrase.sub(words, message)
    return message


class InputError(ValueError):
    """A change that cannot be read or made, or an input value that is not a number.

    The message is the command line's (for a change the text after
    ``worldsim:``), its advice in Python's words; ``exit_code`` is the program's exit code for the same
    fault: 64 an unknown name (the message names the nearest names), 65 a
    value or factor that is not a number, 66 a scenario file that cannot be
    read, 67 a pattern that matches no input, 68 a scenario line that cannot
    be read, 69 a file that ends before the value a change names, 106 a
    value of the world's files that is not a number.
    """

    def __init__(self, message, exit_code):
        super().__init__(_in_python_words(message))
        self.exit_code = exit_code


class WorldFileError(OSError):
    """A world's input.txt or inpop.txt cannot be read.

    The message is the program's ``Runtime error N: ...`` line and
    ``exit_code`` its N: 2 a file is missing, 3 a directory on the path is
    missing, 4 too many open files, 5 access denied (or not a regular file,
    or larger than 64 MB), 100 a read failed.
    """

    def __init__(self, message, exit_code):
        super().__init__(message)
        self.exit_code = exit_code


class RangeWarning(UserWarning):
    """A changed value lies outside its range, or a country's age shares no longer add up to 1."""


class ModelStop(Exception):
    """A run that stopped (``run(..., raise_on_stop=True)``).

    ``stop`` is the :class:`Stop`; its fields are also the exception's own
    (``number``, ``year``, ``routine``, ``country``, ``message``), and the
    message is the program's ``Runtime error N: ...`` line.
    """

    def __init__(self, stop):
        super().__init__(str(stop))
        self.stop = stop

    def __getattr__(self, name):
        if name in ("number", "year", "routine", "country", "message"):
            return getattr(self.stop, name)
        raise AttributeError(name)

    def __reduce__(self):  # pickled (for another process) as its stop
        return (ModelStop, (self.stop,))
