"""Part of make bench: a run from Python against the run library's own run of
the same world, run_many on all cores against one core, and 10,000 runs with
five outcomes of the outcome language against five plain outcomes.

    PYTHONPATH=build/python /usr/bin/python3 bench/pythonBenchmark.py build [REPETITIONS] [VARIANTS]
"""

import json
import os
import statistics
import subprocess
import sys
import time

import worldsim

BATCH = 20  # runs a repetition times


def library_milliseconds(build):
    """bench_collected's CPU times of its two runs (all variables, gdpPerHead), in ms."""
    output = subprocess.run([os.path.join(build, "bench", "bench_collected"), "--benchmark_format=json"],
                            check=True, capture_output=True, text=True).stdout
    times = {entry["run_name"].split("/")[-1]: entry["cpu_time"] for entry in json.loads(output)["benchmarks"]}
    return times["all"], times["gdpPerHead"]


def python_milliseconds(world, variables):
    start = time.process_time()
    for _ in range(BATCH):
        worldsim.run(world, variables=variables)
    return (time.process_time() - start) / BATCH * 1000


def single_runs(build, world, repetitions):
    """Median CPU times of the library's and Python's runs, taken in turn so that
    the machine's load changes both alike: [(library, Python) ms] for every
    variable and for gdpPerHead only."""
    pairs = []
    for _ in range(repetitions):
        library = library_milliseconds(build)
        pairs.append((library[0], python_milliseconds(world, None), library[1],
                      python_milliseconds(world, "gdpPerHead")))
    medians = [statistics.median(column) for column in zip(*pairs)]
    return [(medians[0], medians[1]), (medians[2], medians[3])]


def runs_per_second(worlds, jobs):
    """The runs a second of run_many on `jobs` threads, and the CPU milliseconds a run took."""
    start, cpu = time.perf_counter(), time.process_time()
    frame = worldsim.run_many(worlds, "poor1.gdpPerHead.102", jobs=jobs, progress=False)
    seconds, cpu = time.perf_counter() - start, time.process_time() - cpu
    assert (frame.status == "completed").all()
    return len(worlds) / seconds, cpu / len(worlds) * 1000


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    repetitions = int(sys.argv[2]) if len(sys.argv) > 2 else 7
    variants = int(sys.argv[3]) if len(sys.argv) > 3 else 2000
    world = worldsim.example_world()
    print(f"Python benchmark (load average {os.getloadavg()[0]:.1f} before it, "
          f"{len(os.sched_getaffinity(0))} cores; medians of {repetitions})")

    print("  one run of the example world (CPU) library     Python    ratio")
    for what, (library, python) in zip(["every variable, data frame", "gdpPerHead only"],
                                       single_runs(build, world, repetitions)):
        print(f"  {what:<32} {library:7.2f} ms {python:7.2f} ms  {python / library:5.3f}")

    start = time.perf_counter()
    worlds = [world.set({"poor1.educationShare": 0.03 + 0.02 * i / variants}) for i in range(variants)]
    made = time.perf_counter() - start
    cores = len(os.sched_getaffinity(0))
    sample = max(variants // 8, 1)
    one, one_cpu = runs_per_second(worlds[:sample], 1)
    print(f"  run_many of {variants} variants (made in {made:.2f} s; on one core {sample} of them):")
    print("    threads  runs/s  of linear  CPU a run")
    print(f"    {1:7d} {one:7.0f}  {1:9.2f} {one_cpu:7.2f} ms")
    for jobs in sorted({min(4, cores), min(8, cores), cores} - {1}):
        many, many_cpu = runs_per_second(worlds, jobs)
        print(f"    {jobs:7d} {many:7.0f}  {many / one / jobs:9.2f} {many_cpu:7.2f} ms")
    print("  (a machine busy with other work leaves fewer cores free: compare the CPU a run)")
    main_expressions(world)

PLAIN = ["poor1.gdpPerHead.102", "middle1.gdpPerHead.102", "world.worldPollution.mean93-102",
         "poor1.population.102", "poor1.realGdp.last93-102"]
EXPRESSIONS = ["poor1.gdpPerHead[102] / middle1.gdpPerHead[102]",
               "first_year(poor1.gdpPerHead > middle1.gdpPerHead)",
               "growth(poor1.realGdp[20:102])", "world.population[102]",
               "mean(poor1.gdpPerHead[93:102]) / mean(middle1.gdpPerHead[93:102])"]


def expression_cost(world, runs=10000, batches=10):
    """CPU of `runs` runs with the five plain outcomes and with the five
    expressions, in alternating batches so that the machine's load changes
    both alike: (plain, expressions) CPU seconds."""
    size = runs // batches
    worlds = [world.set({"poor1.educationShare": 0.03 + 0.02 * i / size}) for i in range(size)]
    cpu = {"plain": 0.0, "expressions": 0.0}
    for _ in range(batches):
        for name, outcomes in (("plain", PLAIN), ("expressions", EXPRESSIONS)):
            start = time.process_time()
            frame = worldsim.run_many(worlds, outcomes, progress=False)
            cpu[name] += time.process_time() - start
            assert (frame.status == "completed").all()
    return cpu["plain"], cpu["expressions"]


def main_expressions(world):
    plain, expressions = expression_cost(world)
    print("  10,000 runs from Python on all cores, CPU: 5 plain outcomes "
          f"{plain:.1f} s, 5 expressions {expressions:.1f} s, ratio {expressions / plain:.3f}")


if __name__ == "__main__":
    main()
