"""The package installs into a virtual environment, as the README says, without a network."""

import os
import shutil
import subprocess
import sys
from pathlib import Path

import worldsim

BUILT = Path(worldsim.__file__).resolve().parents[1]  # build/python


def test_installs_into_a_virtual_environment_with_debians_packages(tmp_path):
    tree = tmp_path / "package"
    shutil.copytree(BUILT, tree, ignore=shutil.ignore_patterns("__pycache__"))
    venv = tmp_path / "venv"
    subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", venv], check=True)
    environment = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
    subprocess.run([venv / "bin" / "pip", "install", "-q", "--no-index", "--no-build-isolation", tree],
                   check=True, env=environment)
    probe = ("import subprocess, worldsim; w = worldsim.example_world().set({'poor1.educationShare': 0.06});"
             "print(worldsim.__file__, w['poor1.educationShare']);"
             "print(worldsim.run_many([w], 'poor1.gdpPerHead.102').status[0]);"
             "tool = worldsim.ensemble.program(); print(tool.parent == worldsim.ensemble._BIN);"
             "print(subprocess.run([tool, '--version'], capture_output=True).returncode)")
    shown = subprocess.run([venv / "bin" / "python", "-c", probe], cwd=tmp_path, env=environment,
                           capture_output=True, text=True, check=True).stdout.split()
    assert shown == [str(venv / "lib" / f"python{sys.version_info.major}.{sys.version_info.minor}"
                         / "site-packages" / "worldsim" / "__init__.py"), "0.06", "completed", "True", "0"]
    # The programs, on the environment's PATH as its own.
    path = {**environment, "PATH": f"{venv / 'bin'}:/usr/bin:/bin"}
    for program in ("worldsim", "worldsim-ensemble", "worldsim-report"):
        version = subprocess.run([program, "--version"], env=path, capture_output=True, text=True, check=False)
        assert (version.returncode, version.stdout) == (0, f"{program} {worldsim.__version__}\n"), program
    refused = subprocess.run(["worldsim", "--sett", "x=1"], env=path, capture_output=True, text=True, check=False)
    assert refused.returncode == 64 and refused.stderr.startswith("worldsim: unexpected argument '--sett'")


def test_another_interpreter_is_told_which_one_the_package_is_for():
    # Without the site directories numpy and pandas are not found, as under
    # an interpreter that is not Debian's.
    child = subprocess.run([sys.executable, "-S", "-c", f"import sys; sys.path.insert(0, {str(BUILT)!r}); import worldsim"],
                           capture_output=True, text=True, check=False)
    assert child.returncode == 1
    assert f"ImportError: worldsim is built for /usr/bin/python3 (with Debian's numpy and pandas), and this is " \
           f"{sys.executable}: No module named " in child.stderr, child.stderr
