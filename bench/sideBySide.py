"""worldsim-ensemble analyse beside a plain numpy implementation of the same
standard estimators, written here from their published formulas, on the
same points: the values each gives and the time of the analysis step.

    /usr/bin/python3 bench/sideBySide.py build [--repeat N]

Each case writes its points with `worldsim-ensemble design` (or, for PRIM,
an lhs design), computes a test function's outcome in numpy, and times
`analyse --outcomes --no-charts` (the whole process: reading, every measure
of the design, writing) against the numpy estimators on the arrays in
memory (the analysis alone), medians of --repeat runs, interleaved.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np

import analysisCases as cases

# --- the numpy estimators ---------------------------------------------------


def saltelli_blocks(block, point, y, k, second_order=False):
    """y as an array [blocks, points] (A, B, AB_1..AB_k, then BA_1..BA_k)."""
    width = 2 * k + 2 if second_order else k + 2
    table = np.full((block.max(), width), np.nan)
    table[block - 1, point] = y
    return table


def sobol(table, k, second_order=False):
    """S1 (Saltelli et al. 2010), ST (Jansen 1999), S2 (Saltelli 2002) of blocks [n, points]."""
    a, b, ab = table[:, 0], table[:, 1], table[:, 2:2 + k]
    mean = np.mean(np.concatenate([a, b]))
    variance = np.mean((np.concatenate([a, b]) - mean) ** 2)
    first = np.mean((b - mean)[:, None] * (ab - a[:, None]), axis=0) / variance
    total = np.mean((a[:, None] - ab) ** 2, axis=0) / (2 * variance)
    second = []
    if second_order:
        ba = table[:, 2 + k:]
        for i in range(k):
            for j in range(i + 1, k):
                closed = np.mean((ba[:, i] - mean) * (ab[:, j] - mean) - (a - mean) * (b - mean)) / variance
                second.append(closed - first[i] - first[j])
    return np.concatenate([first, total, second])


def percentile_intervals(draws, level=0.95):
    tail = (1 - level) / 2
    return np.quantile(draws, tail, axis=0), np.quantile(draws, 1 - tail, axis=0)


def bootstrap(statistic, n, resamples, seed):
    """The statistic on `resamples` resamples (with replacement) of n items."""
    rng = np.random.default_rng(seed)
    return np.array([statistic(rng.integers(0, n, n)) for _ in range(resamples)])


def sobol_analysis(table, k, resamples, second_order=False, seed=1):
    estimate = sobol(table, k, second_order)
    draws = bootstrap(lambda s: sobol(table[s], k, second_order), len(table), resamples, seed)
    return estimate, percentile_intervals(draws)


def morris_analysis(block, point, x, y, ranges, resamples, seed=1):
    """mu*, mu, sigma (n - 1) of the elementary effects dy / du, u the position in the range."""
    k = x.shape[1]
    order = np.lexsort((point, block))
    x, y = x[order], y[order]
    u = (x - np.array([r[0] for r in ranges])) / np.array([r[1] - r[0] for r in ranges])
    u = u.reshape(-1, k + 1, k)
    y = y.reshape(-1, k + 1)
    steps = np.diff(u, axis=1)  # [trajectory, step, factor]: one non-zero per step
    moved = np.argmax(steps != 0, axis=2)
    effects = np.empty((len(u), k))
    for t in range(len(u)):
        effects[t, moved[t]] = np.diff(y[t]) / steps[t, np.arange(k), moved[t]]
    mu_star = np.mean(np.abs(effects), axis=0)
    draws = bootstrap(lambda s: np.mean(np.abs(effects[s]), axis=0), len(effects), resamples, seed)
    return mu_star, np.mean(effects, axis=0), np.std(effects, axis=0, ddof=1), percentile_intervals(draws)


def delta_classes(n):
    # Plischke, Borgonovo and Smith (2013): the number of classes for n given runs.
    return int(min(np.ceil(n ** (2 / (7 + np.tanh((1500 - n) / 500)))), 48))


def delta_kde(x, y, grid_points=100):
    """Borgonovo's delta from given data: Gaussian kernel densities (Silverman's bandwidth) of y within
    classes of x of equal count against the whole, integrated on a grid (Plischke et al. 2013)."""
    n = len(y)
    grid = np.linspace(y.min(), y.max(), grid_points)
    step = grid[1] - grid[0]

    def density(values):
        spread = min(np.std(values, ddof=1), (np.quantile(values, 0.75) - np.quantile(values, 0.25)) / 1.34)
        bandwidth = 0.9 * spread * len(values) ** -0.2 if spread > 0 else 1.0
        z = (grid[None, :] - values[:, None]) / bandwidth
        return np.exp(-0.5 * z * z).sum(axis=0) / (len(values) * bandwidth * np.sqrt(2 * np.pi))

    whole = density(y)
    classes = np.array_split(np.argsort(x, kind="stable"), delta_classes(n))
    gaps = [len(c) / n * np.sum(np.abs(density(y[c]) - whole)) * step for c in classes]
    return 0.5 * np.sum(gaps)


def pawn(x, y, classes=10):
    """Median over classes of x of equal count of the Kolmogorov-Smirnov distance of y's distribution
    in the class from the whole (Pianosi and Wagener 2015)."""
    order = np.argsort(y, kind="stable")
    ys = y[order]
    last = np.r_[ys[1:] != ys[:-1], True]  # a distribution function is read after the last of equal values
    whole = np.arange(1, len(y) + 1)[last] / len(y)
    members = np.empty(len(y), dtype=int)
    members[np.argsort(x, kind="stable")] = np.arange(len(y)) * classes // len(y)
    cls = members[order]
    distances = []
    for c in range(classes):
        inside = cls == c
        within = np.cumsum(inside)[last] / inside.sum()
        distances.append(np.max(np.abs(within - whole)))
    return np.median(distances)


def given_analysis(x, y, resamples, seed=1):
    """delta and PAWN of every factor, bias-corrected by the bootstrap (delta: 2 est - mean of the
    resamples, basic intervals; PAWN: less the resamples' excess over (sqrt 2 - 1), worldsim's recipe)."""
    rng = np.random.default_rng(seed)
    n, k = x.shape
    delta = np.array([delta_kde(x[:, i], y) for i in range(k)])
    pawns = np.array([pawn(x[:, i], y) for i in range(k)])
    draws_delta, draws_pawn = [], []
    for _ in range(resamples):
        s = rng.integers(0, n, n)
        draws_delta.append([delta_kde(x[s, i], y[s]) for i in range(k)])
        draws_pawn.append([pawn(x[s, i], y[s]) for i in range(k)])
    draws_delta, draws_pawn = np.array(draws_delta), np.array(draws_pawn)
    delta_corrected = 2 * delta - draws_delta.mean(axis=0)
    pawn_corrected = pawns - (draws_pawn.mean(axis=0) - pawns) / (np.sqrt(2) - 1)
    return delta, delta_corrected, pawns, pawn_corrected


def prim_peel(x, cases_, alpha=0.05, least_mass=0.05):
    """Plain PRIM peeling (Friedman and Fisher 1999): at each step, of the 2k slices of alpha of the
    box's runs at either end of a factor, take off the one that leaves the highest mean; stop at
    least_mass. The trajectory as (coverage, density, low, high) per box."""
    n, k = x.shape
    inside = np.arange(n)
    low, high = x.min(axis=0), x.max(axis=0)
    total_cases = cases_.sum()
    trajectory = [(1.0, cases_.mean(), low.copy(), high.copy())]
    while len(inside) / n > least_mass:
        best = None
        xi, ci = x[inside], cases_[inside]
        for f in range(k):
            for side, bound in ((0, np.quantile(xi[:, f], alpha)), (1, np.quantile(xi[:, f], 1 - alpha))):
                keep = xi[:, f] >= bound if side == 0 else xi[:, f] <= bound
                if keep.all() or not keep.any():
                    continue
                mean = ci[keep].mean()
                if best is None or mean > best[0]:
                    best = (mean, f, side, bound, keep)
        if best is None:
            break
        _, f, side, bound, keep = best
        inside = inside[keep]
        (low if side == 0 else high)[f] = bound
        trajectory.append((cases_[inside].sum() / total_cases, cases_[inside].mean(), low.copy(), high.copy()))
    return trajectory


# --- the comparison ---------------------------------------------------------


def timed(work):
    start = time.perf_counter()
    result = work()
    return time.perf_counter() - start, result


def estimator(build, which, ensemble, y, resamples, repeat):
    """The median seconds of worldsim's estimator alone (bench_estimator_times) and its estimates."""
    path = os.path.join(ensemble, "values.txt")
    np.savetxt(path, y, fmt="%.17g")
    printed = subprocess.run([os.path.join(build, "bench", "bench_estimator_times"), which, ensemble, path,
                              str(resamples), str(repeat)], check=True, capture_output=True, text=True).stdout
    numbers = [float(v) for v in printed.split()]
    return numbers[0], np.array(numbers[1:])


def median_times(repeat, ours, theirs):
    """Medians of `repeat` interleaved timings of both; the last result of `theirs`."""
    worldsim, numpy_ = [], []
    result = None
    for _ in range(repeat):
        worldsim.append(ours())
        seconds, result = timed(theirs)
        numpy_.append(seconds)
    return statistics.median(w for w, _ in worldsim), statistics.median(c for _, c in worldsim), \
        statistics.median(numpy_), result


def sobol_case(build, scratch, function, samples, resamples, repeat, second_order=False):
    k = len(function.ranges)
    directory = os.path.join(scratch, f"sobol-{function.name}-{samples}-{resamples}".replace(" ", ""))
    runs, block, point, x = cases.make_design(
        build, directory, cases.design_text(function, "saltelli", samples, second_order=second_order))
    y = function.evaluate(x)
    ensemble, outcomes = os.path.join(directory, "ens"), os.path.join(directory, "y.csv")
    cases.write_outcomes(outcomes, runs, y)
    table = saltelli_blocks(block, point, y, k, second_order)
    wall, cpu, seconds, (estimate, (low, high)) = median_times(
        repeat, lambda: cases.analyse(build, ensemble, outcomes, "--resamples", str(resamples)),
        lambda: sobol_analysis(table, k, resamples, second_order))
    alone, estimates = estimator(build, "sobol", ensemble, y, resamples, repeat)
    numpy_alone = statistics.median(timed(lambda: sobol_analysis(table, k, resamples, second_order))[0]
                                    for _ in range(repeat))
    ours = cases.read_indices(ensemble)
    names = function.factors
    worldsim = np.array([ours[(f, "S1")][0] for f in names] + [ours[(f, "ST")][0] for f in names])
    assert np.array_equal(estimates, worldsim)
    width = np.array([ours[(f, m)][2] - ours[(f, m)][1] for m in ("S1", "ST") for f in names])
    exact = np.concatenate([function.first, function.total])
    print(f"Sobol S1, ST  {function.name:<11} {samples:6d} base points ({len(runs):7d} runs), {resamples:4d} resamples: "
          f"the Sobol step: worldsim {alone:7.4f} s, numpy {numpy_alone:7.4f} s: {numpy_alone / alone:5.1f}x; "
          f"the whole analyse {wall:6.3f} s ({cpu:6.3f} s CPU; S1 given, delta, PAWN, rho and the convergence "
          f"as well): {seconds / wall:4.1f}x; largest difference of the estimates {np.max(np.abs(worldsim - estimate[:2 * k])):.1e}, "
          f"from the exact values {np.max(np.abs(worldsim - exact)):.4f}; interval widths worldsim / numpy "
          f"{np.min(width / (high - low)[:2 * k]):.2f} to {np.max(width / (high - low)[:2 * k]):.2f}", flush=True)


def morris_case(build, scratch, function, samples, resamples, repeat):
    directory = os.path.join(scratch, f"morris-{function.name}-{samples}".replace(" ", ""))
    runs, block, point, x = cases.make_design(build, directory, cases.design_text(function, "morris", samples))
    y = function.evaluate(x)
    ensemble, outcomes = os.path.join(directory, "ens"), os.path.join(directory, "y.csv")
    cases.write_outcomes(outcomes, runs, y)
    wall, cpu, seconds, (mu_star, mu, sigma, (low, high)) = median_times(
        repeat, lambda: cases.analyse(build, ensemble, outcomes, "--resamples", str(resamples)),
        lambda: morris_analysis(block, point, x, y, function.ranges, resamples))
    alone, _ = estimator(build, "morris", ensemble, y, resamples, repeat)
    numpy_alone = statistics.median(
        timed(lambda: morris_analysis(block, point, x, y, function.ranges, resamples))[0] for _ in range(repeat))
    ours = cases.read_indices(ensemble)
    difference = max(abs(ours[(f, m)][0] - theirs[i]) for m, theirs in
                     (("mu_star", mu_star), ("mu", mu), ("sigma", sigma)) for i, f in enumerate(function.factors))
    print(f"Morris        {function.name:<11} {samples:6d} trajectories ({len(runs):7d} runs), {resamples:4d} resamples: "
          f"the Morris step: worldsim {alone:7.4f} s, numpy {numpy_alone:7.4f} s: {numpy_alone / alone:5.1f}x; "
          f"the whole analyse {wall:6.3f} s ({cpu:6.3f} s CPU; rho as well): {seconds / wall:4.1f}x; "
          f"largest difference of mu*, mu, sigma {difference:.1e}", flush=True)


def given_case(build, scratch, function, samples, resamples, repeat, exact_delta, exact_pawn):
    directory = os.path.join(scratch, f"given-{function.name}-{samples}".replace(" ", ""))
    runs, _, _, x = cases.make_design(build, directory, cases.design_text(function, "lhs", samples))
    y = function.evaluate(x)
    ensemble, outcomes = os.path.join(directory, "ens"), os.path.join(directory, "y.csv")
    cases.write_outcomes(outcomes, runs, y)
    wall, cpu, seconds, (delta, delta_corrected, pawns, pawn_corrected) = median_times(
        repeat, lambda: cases.analyse(build, ensemble, outcomes, "--resamples", str(resamples)),
        lambda: given_analysis(x, y, resamples))
    ours = cases.read_indices(ensemble)

    def show(values):
        return " / ".join(f"{v:.4f}" for v in values)

    print(f"delta, PAWN   {function.name:<11} {samples:6d} lhs runs, {resamples:4d} resamples: worldsim {wall:7.3f} s "
          f"({cpu:6.3f} s CPU; S1 given, delta, PAWN and rho), numpy {seconds:7.3f} s (delta and PAWN): "
          f"{seconds / wall:5.1f}x\n"
          f"    delta: exact {show(exact_delta)}; worldsim {show(ours[(f, 'delta')][0] for f in function.factors)}; "
          f"numpy kernel densities {show(delta)}, bias-corrected {show(delta_corrected)}\n"
          f"    PAWN:  exact {show(exact_pawn)}; worldsim {show(ours[(f, 'pawn')][0] for f in function.factors)}; "
          f"numpy {show(pawns)}, bias-corrected {show(pawn_corrected)}", flush=True)


def prim_case(build, scratch, runs_count, repeat):
    """The box x1 > 0.6, x2 < 0.3 of three uniform factors, 10 % of the labels flipped."""
    function = cases.linear((1.0, 1.0, 1.0))
    directory = os.path.join(scratch, "prim")
    runs, _, _, x = cases.make_design(build, directory, cases.design_text(function, "lhs", runs_count))
    rng = np.random.default_rng(5)
    is_case = (x[:, 0] > 0.6) & (x[:, 1] < 0.3)
    is_case ^= rng.random(len(runs)) < 0.1
    ensemble, outcomes = os.path.join(directory, "ens"), os.path.join(directory, "y.csv")
    cases.write_outcomes(outcomes, runs, is_case.astype(float))
    plain, discovered, numpy_ = [], [], []
    for _ in range(repeat):
        plain.append(cases.analyse(build, ensemble, outcomes, "--resamples", "10"))
        discovered.append(cases.analyse(build, ensemble, outcomes, "--resamples", "10", "--discover", "y > 0.5",
                                        "--boxes", "1"))
        seconds, trajectory = timed(lambda: prim_peel(x, is_case.astype(float)))
        numpy_.append(seconds)
    step = statistics.median(d[0] - p[0] for d, p in zip(discovered, plain))
    seconds = statistics.median(numpy_)
    alone, limits = estimator(build, "prim", ensemble, is_case.astype(float), 0, repeat)
    best = max(trajectory, key=lambda t: t[0] * t[1])
    box = {}
    with open(os.path.join(ensemble, "discovery_box.csv")) as file:
        header = next(file).rstrip("\n").split(",")
        for line in file:
            row = dict(zip(header, line.rstrip("\n").split(",")))
            if row["box"] == "1":
                box[row["factor"]] = (float(row["low"]), float(row["high"]), row["restricted"])
    print(f"PRIM          {runs_count:7d} lhs runs, 3 factors: one search (worldsim: peeling and pasting, "
          f"quasi-p) {alone:7.3f} s, numpy's plain peeling {seconds:7.3f} s: {seconds / alone:5.2f}x; "
          f"worldsim's whole discovery step {step:7.3f} s (analyse --discover --boxes 1 less analyse: "
          f"the search, covering and 50 resamples for the stability)\n"
          f"    worldsim's best box of the trajectory: low {np.round(limits[0::2], 4)}, high {np.round(limits[1::2], 4)}\n"
          f"    worldsim box: {box}\n"
          f"    numpy box (highest coverage x density, coverage {best[0]:.3f}, density {best[1]:.3f}): "
          f"low {np.round(best[2], 4)}, high {np.round(best[3], 4)}", flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--only", choices=["sobol", "morris", "given", "prim"])
    options = parser.parse_args()
    scratch = tempfile.mkdtemp(prefix="worldsim-side-by-side-")
    print(f"worldsim-ensemble analyse against numpy estimators on the same points (medians of {options.repeat}; "
          f"{os.cpu_count()} cores, load average {os.getloadavg()[0]:.1f}; numpy {np.__version__}); "
          f"a ratio above 1: worldsim is faster", flush=True)
    try:
        if options.only in (None, "sobol"):
            for function, samples, resamples in [(cases.ishigami(), 1024, 1000), (cases.ishigami(), 1024, 100),
                                                 (cases.ishigami(), 8192, 1000), (cases.g_function(), 1024, 100),
                                                 (cases.g_function(), 8192, 100), (cases.g_function(), 8192, 1000)]:
                sobol_case(options.build, scratch, function, samples, resamples, options.repeat)
        if options.only in (None, "morris"):
            for function in (cases.ishigami(), cases.g_function()):
                morris_case(options.build, scratch, function, 1000, 1000, options.repeat)
        if options.only in (None, "given"):
            given_case(options.build, scratch, cases.ishigami(), 10_000, 100, options.repeat,
                       (0.2633, 0.4250, 0.2103), (0.2380, 0.3914, 0.0807))
        if options.only in (None, "prim"):
            prim_case(options.build, scratch, 100_000, options.repeat)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print(f"load average at the end {os.getloadavg()[0]:.1f}")


if __name__ == "__main__":
    sys.exit(main())
