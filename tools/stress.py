#!/usr/bin/env python3
"""Perturbation stress test of worldsim.

Makes COPIES copies of a world (input.txt and inpop.txt) in which every
token that reads as a number is multiplied by its own random factor between
0.5 and 2 (drawn uniformly on a log scale, so halving and doubling are
equally likely; the seed is fixed; --low and --high change the range), runs the program on each copy with a
time limit and sorts the outcomes:

  completed     exit 0
  error N       exit N, a documented error number, with "Runtime error N:"
                on standard error

Anything else is bad: a signal, a hang (time limit), another exit code, an
exit code without its message, or a report holding nan or inf. With
--complete an error stop is bad as well: every copy must complete. Bad copies
are kept under the work directory for replay. The exit status is 1 when any
run was bad.

Text is left as it stands: names, comments and free lines keep their words,
and the separators (blanks, tabs, line ends) are copied byte for byte.
"""

import argparse
import concurrent.futures
import math
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

DOCUMENTED_ERRORS = (2, 3, 4, 5, 100, 101, 106, 130, 143, 200, 203, 205, 207)
REPORTS = ("FDI.txt", "sup_dmnd.txt", "gdp.txt", "prices.txt", "stocks.txt",
           "welfare.txt", "poprates.txt", "pop_data.txt", "investR.txt",
           "investM.txt", "investP.txt", "migrants.txt")

# The number syntax the program accepts; other tokens are text.
NUMBER = re.compile(rb"[+-]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][+-]?[0-9]+)?")
# Characters of code 32 or below separate tokens.
PIECES = re.compile(rb"([\x00-\x20]+)")
# A non-finite value as the C library prints it, standing alone in a field.
# The routine named in a stop message: "... in year 12, routineName, ...".
WHERE = re.compile(r"in year \d+, ([^,)]+)")
NON_FINITE = re.compile(rb"(?i)(?<![a-z])[-+]?(?:nan|inf)(?:inity)?(?![a-z])")


def perturb(content, rng, low, high):
    pieces = PIECES.split(content)
    for i in range(0, len(pieces), 2):  # even pieces are tokens
        if NUMBER.fullmatch(pieces[i]):
            factor = math.exp(rng.uniform(math.log(low), math.log(high)))
            pieces[i] = b"%.9g" % (float(pieces[i]) * factor)
    return b"".join(pieces)


def make_copy(world, directory, seed, copy, low, high):
    rng = random.Random(seed * 100003 + copy)
    os.makedirs(directory, exist_ok=True)
    for name in ("input.txt", "inpop.txt"):
        with open(os.path.join(world, name), "rb") as source:
            content = source.read()
        with open(os.path.join(directory, name), "wb") as target:
            target.write(perturb(content, rng, low, high))


def non_finite_reports(directory, names):
    found = []
    for report in REPORTS:
        path = os.path.join(directory, report)
        if not os.path.exists(path):
            continue
        with open(path, "rb") as f:
            for number, line in enumerate(f, 1):
                for match in NON_FINITE.finditer(line):
                    # A country name that happens to read like one is text.
                    if match.group(0).strip().lower() not in names:
                        found.append("%s line %d: %s" % (report, number,
                                     match.group(0).decode(errors="replace")))
                        break
    return found


def country_names(directory):
    """Lower-cased words of the name lines (poprates.txt repeats them)."""
    names = set()
    try:
        with open(os.path.join(directory, "console.txt"), "rb") as f:
            for line in f:
                if line.startswith(b"!!!&&!!!"):
                    names.update(w.lower().decode(errors="replace")
                                 for w in line[8:].split())
    except OSError:
        pass
    return names


def run_copy(program, world, workdir, seed, copy, limit, keep, low, high,
             complete):
    directory = os.path.join(workdir, "copy%03d" % copy)
    make_copy(world, directory, seed, copy, low, high)
    console = os.path.join(directory, "console.txt")
    with open(console, "wb") as out:
        try:
            done = subprocess.run([program], cwd=directory, stdout=out,
                                  stderr=subprocess.PIPE, timeout=limit)
        except subprocess.TimeoutExpired:
            return copy, "bad: hang (over %g s)" % limit, ""
    code = done.returncode
    stderr = done.stderr.decode(errors="replace")
    with open(os.path.join(directory, "stderr.txt"), "w") as f:
        f.write(stderr)
    problems = non_finite_reports(directory, country_names(directory))
    if code < 0:
        outcome = "bad: signal %d" % -code
    elif code == 0:
        outcome = "completed"
    elif code in DOCUMENTED_ERRORS:
        if ("Runtime error %d:" % code) in stderr:
            outcome = "error %d" % code
        else:
            outcome = "bad: exit %d without its message" % code
    else:
        outcome = "bad: exit %d" % code
    if problems and not outcome.startswith("bad"):
        outcome = "bad: non-finite value in a report"
    if complete and outcome.startswith("error"):
        outcome = "bad: " + outcome
    detail = "; ".join(problems[:3])
    message = [l for l in stderr.splitlines() if l.startswith("Runtime error")]
    if message:
        detail = (detail + "; " if detail else "") + message[0]
    if not keep and not outcome.startswith("bad"):
        shutil.rmtree(directory)
    return copy, outcome, detail


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True, help="the worldsim binary")
    parser.add_argument("--world", required=True,
                        help="directory with input.txt and inpop.txt")
    parser.add_argument("--copies", type=int, default=300)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--time-limit", type=float, default=10.0,
                        help="seconds a run may take")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--workdir", default=None,
                        help="where the copies are made (bad ones stay there)")
    parser.add_argument("--low", type=float, default=0.5,
                        help="smallest scale factor")
    parser.add_argument("--high", type=float, default=2.0,
                        help="largest scale factor")
    parser.add_argument("--keep", action="store_true",
                        help="keep every copy, not only the bad ones")
    parser.add_argument("--only", type=int, default=None,
                        help="run just this copy (to replay a bad one)")
    parser.add_argument("--complete", action="store_true",
                        help="count an error stop as bad: every copy must complete")
    args = parser.parse_args()

    program = os.path.abspath(args.program)
    world = os.path.abspath(args.world)
    workdir = os.path.abspath(args.workdir or tempfile.mkdtemp(prefix="stress-"))
    if os.path.isdir(workdir):
        for old in os.listdir(workdir):
            if old.startswith("copy"):
                shutil.rmtree(os.path.join(workdir, old))
    os.makedirs(workdir, exist_ok=True)
    copies = [args.only] if args.only else range(1, args.copies + 1)

    results = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        futures = [pool.submit(run_copy, program, world, workdir, args.seed, c,
                               args.time_limit, args.keep, args.low, args.high,
                               args.complete)
                   for c in copies]
        for future in concurrent.futures.as_completed(futures):
            results.append(future.result())
    results.sort()

    tally = {}
    for _, outcome, _ in results:
        tally[outcome] = tally.get(outcome, 0) + 1
    print("stress: %d copies of %s, seed %d, each value scaled by %g..%g, "
          "time limit %g s" % (len(results), args.world, args.seed, args.low,
                               args.high, args.time_limit))
    where = {}
    for _, outcome, detail in results:
        if outcome.startswith("error"):
            found = WHERE.search(detail)
            key = (outcome, found.group(1) if found else "?")
            where[key] = where.get(key, 0) + 1
    for outcome in sorted(tally, key=lambda o: (o.startswith("bad"), o)):
        print("  %-40s %4d" % (outcome, tally[outcome]))
        for (kind, routine), count in sorted(where.items()):
            if kind == outcome:
                print("      in %-35s %4d" % (routine, count))
    bad = [r for r in results if r[1].startswith("bad")]
    for copy, outcome, detail in bad:
        print("  copy %03d: %s%s  (files in %s)" % (
            copy, outcome, " -- " + detail if detail else "",
            os.path.join(workdir, "copy%03d" % copy)))
    if bad:
        print("stress: FAILED, %d bad run(s)" % len(bad))
        return 1
    print("stress: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
