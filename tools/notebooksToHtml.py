#!/usr/bin/python3
"""Executes notebooks from top to bottom and writes each, with its outputs, as HTML.

    notebooksToHtml.py OUTDIR NOTEBOOK...

The kernel is this interpreter (with its PYTHONPATH), whatever kernels the
machine has installed; each notebook runs in a scratch directory, so that
nothing it writes lands in the source tree. A failing cell stops with its
error and exit code 1.
"""

import json
import os
import sys
import tempfile
from pathlib import Path

import nbformat
from nbclient import NotebookClient
from nbclient.exceptions import CellExecutionError
from nbconvert import HTMLExporter


def main(arguments):
    if len(arguments) < 2:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 64
    out = Path(arguments[0])
    out.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory() as kernels:
        kernel = Path(kernels) / "kernels" / "worldsim-notebooks"
        kernel.mkdir(parents=True)
        kernel.joinpath("kernel.json").write_text(json.dumps({
            "argv": [sys.executable, "-Xfrozen_modules=off", "-m", "ipykernel_launcher", "-f", "{connection_file}"],
            "display_name": "worldsim", "language": "python"}))
        os.environ["JUPYTER_PATH"] = kernels
        for name in arguments[1:]:
            path = Path(name)
            notebook = nbformat.read(path, as_version=4)
            try:
                NotebookClient(notebook, timeout=600, kernel_name="worldsim-notebooks",
                               resources={"metadata": {"path": kernels}}).execute()
            except CellExecutionError as error:
                print(f"{path}: a cell failed:\n{error}", file=sys.stderr)
                return 1
            html, _ = HTMLExporter().from_notebook_node(notebook)
            target = out / (path.stem + ".html")
            target.write_text(html, encoding="utf-8")
            print(f"{path} -> {target}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
