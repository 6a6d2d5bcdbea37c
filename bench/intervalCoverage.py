"""How often the intervals of worldsim-ensemble analyse hold the exact value:
Sobol S1, ST and S2 (bootstrap intervals on pseudo-random Saltelli blocks
and on one set of randomly shifted Sobol points, Student t intervals over
replicates of them), the given-data S1, delta and PAWN of their A and B
points (Ishigami) and Morris mu*
on test functions whose values are known in closed form, over many designs,
each with its own seed (and bootstrap seed).

    /usr/bin/python3 bench/intervalCoverage.py build [--designs 100] [--jobs 6]

Prints, for each case, measure and factor (or pair), the share of designs
whose 95 % interval held the exact value, the mean estimate and the mean
width of the intervals against 3.92 standard deviations of the estimates.
"""

import argparse
import math
import multiprocessing
import os
import shutil
import sys
import tempfile

import numpy as np

import analysisCases as cases


def morris_exact(function):
    """mu* of the Morris sampler (4 levels, a step of 2/3 of the range, every factor on a level
    independently and evenly), by enumerating the grid."""
    k = len(function.ranges)
    levels = np.array([0, 1, 2, 3]) / 3
    grid = np.array(np.meshgrid(*[levels] * k, indexing="ij")).reshape(k, -1).T
    lows = np.array([r[0] for r in function.ranges])
    widths = np.array([r[1] - r[0] for r in function.ranges])
    exact = []
    for i in range(k):
        start = grid[grid[:, i] < 0.5]  # a step up from 0 or 1/3 (a step down mirrors it)
        after = start.copy()
        after[:, i] += 2 / 3
        change = function.evaluate(lows + after * widths) - function.evaluate(lows + start * widths)
        exact.append(np.mean(np.abs(change)) / (2 / 3))
    return np.array(exact)


def pseudo_random_saltelli(function, blocks, seed, second_order):
    """Saltelli blocks of independent uniform A and B: (runs, block, point, x)."""
    rng = np.random.default_rng(seed)
    k = len(function.ranges)
    lows = np.array([r[0] for r in function.ranges])
    widths = np.array([r[1] - r[0] for r in function.ranges])
    a = lows + rng.random((blocks, k)) * widths
    b = lows + rng.random((blocks, k)) * widths
    points = [a, b]
    for i in range(k):
        ab = a.copy()
        ab[:, i] = b[:, i]
        points.append(ab)
    if second_order:
        for i in range(k):
            ba = b.copy()
            ba[:, i] = a[:, i]
            points.append(ba)
    x = np.stack(points, axis=1).reshape(-1, k)
    width = len(points)
    runs = np.arange(1, len(x) + 1)
    return runs, np.repeat(np.arange(1, blocks + 1), width), np.tile(np.arange(width), blocks), x


def one_design(task):
    """Analyses one design; {(measure, factor): (value, low, high)} of the measures with an exact value."""
    build, scratch, case, seed = task
    function = FUNCTIONS[case["function"]]()
    directory = os.path.join(scratch, f"{case['name']}-{seed}")
    kind = case["kind"]
    if kind == "bootstrap":
        text = cases.design_text(function, "saltelli", case["samples"], seed=seed, second_order=True)
        runs, block, point, x = pseudo_random_saltelli(function, case["samples"], seed, True)
        cases.write_design(os.path.join(directory, "ens"), text, runs, block, point, x, function.factors)
    elif kind == "shifted":
        # The first replicate of a design of two: one randomly shifted set of Sobol points, seeded.
        text = cases.design_text(function, "saltelli", case["samples"], seed=seed, replicates=2, second_order=True)
        _, block, point, x = cases.make_design(build, directory, text)
        first = block <= case["samples"]
        block, point, x = block[first], point[first], x[first]
        runs = np.arange(1, len(x) + 1)
        text = cases.design_text(function, "saltelli", case["samples"], seed=seed, second_order=True)
        cases.write_design(os.path.join(directory, "ens"), text, runs, block, point, x, function.factors)
    elif kind == "replicates":
        text = cases.design_text(function, "saltelli", case["samples"], seed=seed, replicates=case["replicates"],
                                 second_order=True)
        runs, block, point, x = cases.make_design(build, directory, text)
    else:
        runs, block, point, x = cases.make_design(build, directory,
                                                  cases.design_text(function, "morris", case["samples"], seed=seed))
    ensemble, outcomes = os.path.join(directory, "ens"), os.path.join(directory, "y.csv")
    cases.write_outcomes(outcomes, runs, function.evaluate(x))
    cases.analyse(build, ensemble, outcomes, "--seed", str(seed), "--resamples", "1000")
    found = cases.read_indices(ensemble)
    shutil.rmtree(directory, ignore_errors=True)
    names = function.factors
    result = {}
    if kind == "morris":
        for name, exact in zip(names, morris_exact(function)):
            result[("mu_star", name)] = found[(name, "mu_star")] + (exact,)
        return result
    for i, name in enumerate(names):
        result[("S1", name)] = found[(name, "S1")] + (function.first[i],)
        result[("ST", name)] = found[(name, "ST")] + (function.total[i],)
    for (i, j), exact in function.second.items():
        pair = f"{names[i]}:{names[j]}"
        result[("S2", pair)] = found[(pair, "S2")] + (exact,)
    if case["function"] == "Ishigami":
        # The given-data measures of the A and B points, against the conditional distributions'
        # quadrature (tests/ensemble/givenDataTest.cpp).
        for i, name in enumerate(names):
            result[("S1_given", name)] = found[(name, "S1_given")] + (function.first[i],)
            result[("delta", name)] = found[(name, "delta")] + (ISHIGAMI_DELTA[i],)
            result[("pawn", name)] = found[(name, "pawn")] + (ISHIGAMI_PAWN[i],)
    return result


ISHIGAMI_DELTA = (0.2633, 0.4250, 0.2103)
ISHIGAMI_PAWN = (0.2380, 0.3914, 0.0807)


FUNCTIONS = {"Ishigami": cases.ishigami, "G function": cases.g_function, "linear": cases.linear}

# Each kind of design on each function: (kind, samples, replicates, label).
DESIGNS = [("bootstrap", 500, 1, "pseudo-random Saltelli blocks, 500 blocks, bootstrap"),
           ("shifted", 500, 1, "500 blocks of randomly shifted Sobol points, bootstrap"),
           ("replicates", 256, 10, "10 replicates of 256 shifted Sobol points, Student t")]
MORRIS = [(20, "Morris, 20 trajectories, bootstrap"), (100, "Morris, 100 trajectories, bootstrap")]
SHORT = {"Ishigami": "ishigami", "G function": "g", "linear": "linear"}
CASES = [{"name": f"{kind}-{SHORT[function]}", "function": function, "kind": kind, "samples": samples,
          "replicates": replicates, "label": label}
         for kind, samples, replicates, label in DESIGNS for function in FUNCTIONS] + \
        [{"name": f"morris{samples}-{SHORT[function]}", "function": function, "kind": "morris", "samples": samples,
          "label": label} for function in ("Ishigami", "G function") for samples, label in MORRIS]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("--designs", type=int, default=100)
    parser.add_argument("--jobs", type=int, default=6)
    parser.add_argument("--only", help="cases whose name contains this")
    options = parser.parse_args()
    scratch = tempfile.mkdtemp(prefix="worldsim-coverage-")
    print(f"95 % intervals over {options.designs} designs each (seeds 1..{options.designs}); held: the share "
          f"holding the exact value; width: mean width / (3.92 sd of the estimates)", flush=True)
    try:
        with multiprocessing.Pool(options.jobs) as pool:
            for case in CASES:
                if options.only and options.only not in case["name"]:
                    continue
                results = pool.map(one_design, [(options.build, scratch, case, seed)
                                                for seed in range(1, options.designs + 1)])
                print(f"{case['function']}, {case['label']}:", flush=True)
                for key in results[0]:
                    rows = np.array([r[key] for r in results])  # value, low, high, exact
                    # An effect that is the same at every point (Ishigami's x2 under Morris) gives an
                    # interval of no width, which holds the exact value to rounding.
                    slack = 1e-12 * np.abs(rows[:, 3])
                    held = np.mean((rows[:, 1] - slack <= rows[:, 3]) & (rows[:, 3] <= rows[:, 2] + slack))
                    spread = 3.92 * np.std(rows[:, 0], ddof=1)
                    width = np.mean(rows[:, 2] - rows[:, 1]) / spread if spread > 0 else math.nan
                    print(f"  {key[0]:<8} {key[1]:<6} exact {rows[0, 3]:8.4f}  mean {np.mean(rows[:, 0]):8.4f}  "
                          f"held {100 * held:5.1f} %  width {width:5.2f}", flush=True)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
