"""The example notebooks run from top to bottom."""

import json
import sys

import nbformat
import pytest
from nbclient import NotebookClient

from conftest import SOURCE


@pytest.mark.parametrize("name", ["worldsim.ipynb", "study.ipynb"])
def test_the_example_notebook_runs_every_cell(tmp_path, monkeypatch, name):
    # A kernel of this interpreter, whatever kernels the machine has installed.
    kernel = tmp_path / "kernels" / "worldsim-tests"
    kernel.mkdir(parents=True)
    (kernel / "kernel.json").write_text(json.dumps({
        "argv": [sys.executable, "-m", "ipykernel_launcher", "-f", "{connection_file}"],
        "display_name": "worldsim tests", "language": "python"}))
    monkeypatch.setenv("JUPYTER_PATH", str(tmp_path))
    notebook = nbformat.read(SOURCE / "examples" / name, as_version=4)
    # A failing cell raises CellExecutionError, naming the cell and its error.
    NotebookClient(notebook, timeout=600, kernel_name="worldsim-tests",
                   resources={"metadata": {"path": str(tmp_path)}}).execute()
