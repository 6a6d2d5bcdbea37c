"""Test functions of sensitivity analysis with their indices in closed form,
and the round trip through worldsim-ensemble: design, outcomes, analyse.
Shared by bench/sideBySide.py and bench/intervalCoverage.py."""

import math
import os
import subprocess
import time

import numpy as np

PI = math.pi
# Inputs of the example world that stand in for the test functions' factors
# (`design` only writes the points: the world is never run).
SLOTS = ["world.industry.productivity", "world.service.productivity", "world.resourceProductivity",
         "world.industry.labourExponent", "world.industry.capitalExponent", "world.industry.resourceExponent",
         "world.service.labourExponent", "world.service.capitalExponent"]
WORLD = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "examples", "baseline"))


class Function:
    """A test function on a box, with exact S1, ST and S2 (a dict by pair of factor indices)."""

    def __init__(self, name, ranges, evaluate, first, total, second):
        self.name, self.ranges, self.evaluate = name, ranges, evaluate
        self.first, self.total, self.second = np.asarray(first), np.asarray(total), second

    @property
    def factors(self):
        return [f"x{i + 1}" for i in range(len(self.ranges))]


def ishigami(a=7.0, b=0.1):
    v1 = 0.5 * (1 + b * PI ** 4 / 5) ** 2
    v2 = a * a / 8
    v13 = b * b * PI ** 8 * (1 / 18 - 1 / 50)
    v = v1 + v2 + v13
    return Function("Ishigami", [(-PI, PI)] * 3,
                    lambda x: np.sin(x[:, 0]) + a * np.sin(x[:, 1]) ** 2 + b * x[:, 2] ** 4 * np.sin(x[:, 0]),
                    [v1 / v, v2 / v, 0.0], [(v1 + v13) / v, v2 / v, v13 / v],
                    {(0, 1): 0.0, (0, 2): v13 / v, (1, 2): 0.0})


def g_function(a=(0, 1, 4.5, 9, 99, 99, 99, 99)):
    a = np.asarray(a, dtype=float)
    part = 1 / (3 * (1 + a) ** 2)
    v = np.prod(1 + part) - 1
    total = [part[i] * np.prod(np.delete(1 + part, i)) / v for i in range(len(a))]
    second = {(i, j): part[i] * part[j] / v for i in range(len(a)) for j in range(i + 1, len(a))}
    return Function("G function", [(0.0, 1.0)] * len(a),
                    lambda x: np.prod((np.abs(4 * x - 2) + a) / (1 + a), axis=1),
                    part / v, total, second)


def linear(c=(1.0, 2.0, 3.0)):
    c = np.asarray(c, dtype=float)
    share = c * c / np.sum(c * c)
    return Function("linear", [(0.0, 1.0)] * len(c), lambda x: x @ c, share, share,
                    {(i, j): 0.0 for i in range(len(c)) for j in range(i + 1, len(c))})


def design_text(function, method, samples, seed=1, replicates=1, second_order=False, levels=4):
    lines = [f'world = "{WORLD}"', "[sampling]", f'method = "{method}"', f"samples = {samples}",
             f"seed = {seed}"]
    if method == "saltelli":
        lines += [f"replicates = {replicates}", f"second_order = {'true' if second_order else 'false'}"]
    if method == "morris":
        lines.append(f"levels = {levels}")
    for name, slot, (low, high) in zip(function.factors, SLOTS, function.ranges):
        lines += ["[[factor]]", f'name = "{name}"', f'input = "{slot}"', 'change = "set"',
                  f"range = [{low!r}, {high!r}]"]
    return "\n".join(lines) + "\n"


def tool(build):
    return os.path.join(build, "worldsim-ensemble")


def make_design(build, directory, text):
    """Writes the design into `directory` (design.toml, design.csv); returns (runs, block, point, x)."""
    os.makedirs(directory, exist_ok=True)
    path = os.path.join(directory, "input.toml")
    with open(path, "w") as file:
        file.write(text)
    subprocess.run([tool(build), "design", path, os.path.join(directory, "ens")], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return read_design(os.path.join(directory, "ens"))


def read_design(ensemble):
    table = np.loadtxt(os.path.join(ensemble, "design.csv"), delimiter=",", skiprows=1, ndmin=2)
    return table[:, 0].astype(int), table[:, 1].astype(int), table[:, 2].astype(int), table[:, 3:]


def write_design(ensemble, text, runs, block, point, x, names):
    """An ensemble directory of points made here (pseudo-random Saltelli blocks, say)."""
    os.makedirs(ensemble, exist_ok=True)
    with open(os.path.join(ensemble, "design.toml"), "w") as file:
        file.write(text)
    with open(os.path.join(ensemble, "design.csv"), "w") as file:
        file.write("run,block,point," + ",".join(names) + "\n")
        for r, b, p, row in zip(runs, block, point, x):
            file.write(f"{r},{b},{p}," + ",".join(repr(float(v)) for v in row) + "\n")


def write_outcomes(path, runs, y, name="y"):
    with open(path, "w") as file:
        file.write("run,outcome,value\n")
        file.writelines(f"{r},{name},{float(v)!r}\n" for r, v in zip(runs, y))


def analyse(build, ensemble, outcomes, *extra):
    """Runs analyse --outcomes --no-charts; (wall seconds, CPU seconds of the process)."""
    start = time.perf_counter()
    pid = os.fork()
    if pid == 0:
        devnull = os.open(os.devnull, os.O_WRONLY)
        os.dup2(devnull, 1)
        os.dup2(devnull, 2)
        os.execv(tool(build), [tool(build), "analyse", ensemble, "--outcomes", outcomes, "--no-charts", *extra])
    _, status, usage = os.wait4(pid, 0)
    wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit(f"analyse {ensemble} {' '.join(extra)} failed ({status})")
    return wall, usage.ru_utime + usage.ru_stime


def read_indices(ensemble):
    """sensitivity.csv as {(factor, measure): (value, low, high)}."""
    indices = {}
    with open(os.path.join(ensemble, "sensitivity.csv")) as file:
        next(file)
        for line in file:
            _, factor, measure, value, low, high, _ = line.rstrip("\n").split(",")
            indices[(factor, measure)] = tuple(float(v) if v else math.nan for v in (value, low, high))
    return indices
