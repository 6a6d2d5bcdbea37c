"""A progress bar of many runs: redrawn in place in a terminal, a line
updated in a notebook, nothing elsewhere."""

import sys
import time


def _in_notebook():
    shell = sys.modules.get("IPython")
    ipython = shell.get_ipython() if shell is not None and hasattr(shell, "get_ipython") else None
    return ipython is not None and type(ipython).__name__ == "ZMQInteractiveShell"


def wanted(progress):
    """Whether to show progress: ``progress`` if given, else only in a terminal or notebook."""
    if progress is not None:
        return bool(progress)
    stream = sys.stderr
    return _in_notebook() or (stream is not None and hasattr(stream, "isatty") and stream.isatty())


class Bar:
    """``bar(done)`` shows ``done`` of ``total`` runs with the time taken."""

    width = 30

    def __init__(self, total, what="runs"):
        self.total, self.what = total, what
        self.start = time.monotonic()
        self._display = None
        self.done = 0
        if _in_notebook():
            from IPython.display import display
            self._display = display(self._text(0), display_id=True)

    def _text(self, done):
        filled = self.width * done // max(self.total, 1)
        seconds = time.monotonic() - self.start
        return (f"[{'#' * filled}{'.' * (self.width - filled)}] {done}/{self.total} "
                f"{self.what}, {seconds:.1f} s")

    def __call__(self, done):
        self.done = done
        if self._display is not None:
            self._display.update(self._text(done))
        else:
            end = "\n" if done == self.total else ""
            print(f"\r{self._text(done)}", end=end, file=sys.stderr, flush=True)

    def interrupted(self):
        """Ends a terminal's bar line that the runs left unfinished."""
        if self._display is None and 0 < self.done < self.total:
            print(file=sys.stderr, flush=True)
