"""The example notebooks run from top to bottom, as `make notebooks` runs them."""

import os
import subprocess
import sys

from conftest import SOURCE


def test_every_example_notebook_runs_every_cell_into_html_with_its_outputs(tmp_path):
    notebooks = sorted((SOURCE / "examples").glob("*.ipynb"))
    assert notebooks
    # A failing cell fails the tool, naming the cell and its error.
    done = subprocess.run([sys.executable, SOURCE / "tools" / "notebooksToHtml.py", tmp_path, *notebooks],
                          capture_output=True, text=True, check=False, env=dict(os.environ))
    assert done.returncode == 0, done.stderr
    assert done.stderr == ""
    for notebook in notebooks:
        html = (tmp_path / (notebook.stem + ".html")).read_text()
        assert "jp-OutputArea-output" in html, notebook.name
