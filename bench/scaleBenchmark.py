"""Part of make bench: collect, resume and analyse of ensembles of 10^5 and
10^6 runs made with `design` and generated outcomes (no model runs): the
CPU time and the peak memory (largest resident set) of each command; analyse
also with scenario discovery of the runs whose first outcome is in its top
fifth ("discover": 10 resamples of the given-data measures, so that the row
shows what discovery adds).

    /usr/bin/python3 bench/scaleBenchmark.py build [RUNS ...]
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

FACTORS = ["world.depreciationRate", "rich1.educationShare", "poor1.fertility.20-29", "world.industry.productivity"]
OUTCOMES = ["poor1.gdpPerHead.102", "world.worldPollution.102"]
PARTS = 100  # the Slurm tasks whose parts collect merges


def design_text(world, runs):
    lines = [f'world = "{world}"', "[sampling]", 'method = "lhs"', f"samples = {runs}", "seed = 1"]
    for name in FACTORS:
        lines += ["[[factor]]", f'input = "{name}"', 'change = "scale"', "range = [0.8, 1.2]"]
    for name in OUTCOMES:
        variable, country = name.split(".")[1], name.split(".")[0]
        lines += ["[[outcome]]", f'variable = "{variable}"', f'country = "{country}"', "year = 102"]
    return "\n".join(lines) + "\n"


# A process's peak resident set survives exec, so a program started straight
# from this script (which holds a big design's rows) would report this
# script's peak: a small launcher starts it and reports its figures.
LAUNCHER = """
import os, sys
pid = os.fork()
if pid == 0:
    devnull = os.open(os.devnull, os.O_WRONLY)
    os.dup2(devnull, 1)
    os.execv(sys.argv[1], sys.argv[1:])
_, status, usage = os.wait4(pid, 0)
print(os.waitstatus_to_exitcode(status), usage.ru_utime + usage.ru_stime, usage.ru_maxrss, file=sys.stderr)
"""


def command(program, *arguments):
    """Runs the program; its CPU seconds (user + system), wall seconds and peak resident set in MB."""
    start = time.perf_counter()
    launched = subprocess.run([sys.executable, "-c", LAUNCHER, program, *arguments], stderr=subprocess.PIPE,
                              text=True, check=False)
    wall = time.perf_counter() - start
    *messages, figures = launched.stderr.strip().split("\n")
    code, cpu, peak = figures.split()
    if launched.returncode != 0 or int(code) != 0:
        raise SystemExit(f"scaleBenchmark: {' '.join(arguments)} failed ({code})\n" + "\n".join(messages))
    return float(cpu), wall, int(peak) / 1024


HEADERS = {"status.csv": "run,status,exit_code,year,routine,message,seconds\n", "outcomes.csv": "run,outcome,value\n"}


def first_outcome(x):
    return x[0] * 2 + x[1] * x[2]


def write_results(directory, design_rows, first, last):
    """status.csv and outcomes.csv of runs first..last (1-based, inclusive) into directory."""
    os.makedirs(directory, exist_ok=True)
    with open(os.path.join(directory, "status.csv"), "w") as status, \
            open(os.path.join(directory, "outcomes.csv"), "w") as outcomes:
        status.write(HEADERS["status.csv"])
        outcomes.write(HEADERS["outcomes.csv"])
        for run in range(first, last + 1):
            x = design_rows[run - 1]
            outcomes.write(f"{run},{OUTCOMES[0]},{repr(first_outcome(x))}\n"
                           f"{run},{OUTCOMES[1]},{repr(x[3] - x[0] * 0.5)}\n")
            status.write(f"{run},completed,0,,,,0.005\n")


def read_design_rows(path):
    rows = []
    with open(path) as design:
        next(design)
        for line in design:
            rows.append([float(field) for field in line.rstrip("\n").split(",")[3:]])
    return rows


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    sizes = [int(n) for n in sys.argv[2:]] or [100_000, 1_000_000]
    tool = os.path.join(build, "worldsim-ensemble")
    world = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "examples", "baseline"))
    print(f"ensembles made with design and generated outcomes ({len(FACTORS)} factors, {len(OUTCOMES)} outcomes, "
          f"collect from {PARTS} parts; load average {os.getloadavg()[0]:.1f})")
    print("      runs  command    CPU s   wall s   peak MB   KB a run", flush=True)
    for runs in sizes:
        scratch = tempfile.mkdtemp(prefix="worldsim-scale-")
        try:
            design = os.path.join(scratch, "design.toml")
            with open(design, "w") as file:
                file.write(design_text(world, runs))
            whole = os.path.join(scratch, "whole")
            command(tool, "design", design, whole)
            rows = read_design_rows(os.path.join(whole, "design.csv"))
            write_results(whole, rows, 1, runs)
            firsts = sorted(first_outcome(x) for x in rows)
            condition = f"{OUTCOMES[0]} > {firsts[len(firsts) * 4 // 5]!r}"
            parted = os.path.join(scratch, "parted")
            shutil.copytree(whole, parted, ignore=shutil.ignore_patterns("status.csv", "outcomes.csv"))
            for part in range(1, PARTS + 1):
                first, last = runs * (part - 1) // PARTS + 1, runs * part // PARTS
                write_results(os.path.join(parted, "parts", f"{part}-of-{PARTS}"), rows, first, last)
            del rows
            for name, arguments in [("collect", ["collect", parted]),
                                    ("resume", ["run", "-q", "--resume", design, whole]),
                                    ("analyse", ["analyse", whole]),
                                    ("discover", ["analyse", "--no-charts", "--resamples", "10", "--discover", condition, whole])]:
                cpu, wall, peak = command(tool, *arguments)
                print(f"  {runs:8d}  {name:<8} {cpu:7.2f}  {wall:7.2f}  {peak:8.1f}  {peak * 1024 / runs:9.3f}", flush=True)
        finally:
            shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
