#!/usr/bin/env python3
"""Fault injection: every open, write, fsync, close and rename of the
ensemble runner's own files, failed.

Runs a small ensemble of a world once without faults for the reference
results, once under strace to count the calls the runner makes on its own
files (the design files, status.csv, outcomes.csv, data.csv, summary.txt,
each under its temporary name too, and the output directory), then once for
every such call and every error in ENOSPC and EIO (and EACCES for an open),
with strace making just that call fail. Each time either

  - the ensemble exits 0 and its results are the reference's, or
  - it exits non-zero, and `run --resume` without faults then exits 0 with
    the reference's results (or, when the failure came before the design was
    whole, says with 4 that there is no ensemble to continue and has
    recorded nothing);

never a signal, a hang (time limit), a run recorded twice or a result lost.
(The syncs fall every quarter of a second, so the last fsync counted may
not come in a given ensemble: it then must simply succeed.)
strace counts calls per thread; the runner goes with -j 1, so that its
calls come from its main thread and one worker, in the same order each time.

Prints the number of failure points tried and each bad one; exits 1 if any
was bad.
"""

import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile

OWN_FILES = ("design.toml", "design.csv", "design-inputs.csv", "status.csv", "outcomes.csv",
             "data.csv", "summary.txt")
RESULTS = ("status.csv", "outcomes.csv", "data.csv")
CALLS = ("openat", "write", "fsync", "close", "rename")
ERRORS = ("ENOSPC", "EIO")

DESIGN = """world = "{world}"
[sampling]
method = "lhs"
samples = {runs}
seed = 3
[[factor]]
name = "depreciation"
input = "world.depreciationRate"
change = "set"
range = [0.05, 0.07]
[[outcome]]
variable = "gdpPerHead"
country = "poor1"
year = 102
[data]
variables = ["worldPollution"]
countries = ["world"]
"""

# A traced call as strace -f writes it: the thread, the call's name.
CALL = re.compile(r"^(\d+) +(\w+)\(")


def ensemble_command(ensemble, worldsim, design, out, resume=False):
    command = [ensemble, "run", design, out, "--worldsim", worldsim, "-j", "1", "-q"]
    return command + (["--resume"] if resume else [])


def traced(out, injection, trace):
    """strace's options tracing (and failing) the calls on the runner's files."""
    paths = [out] + [os.path.join(out, n + suffix) for n in OWN_FILES for suffix in ("", ".partial")]
    command = ["strace", "-f", "-qq", "-e", "trace=" + ",".join(CALLS), "-o", trace]
    for path in paths:
        command += ["-P", path]
    if injection:
        command += ["-e", injection]
    return command


def run(command, limit, env):
    try:
        done = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                              timeout=limit, env=env)
    except subprocess.TimeoutExpired:
        return None, ""
    return done.returncode, done.stderr.decode(errors="replace")


def rows(path):
    """The lines of a results file, header first, the others sorted."""
    if not os.path.exists(path):
        return None
    with open(path, encoding="utf-8", errors="replace") as f:
        lines = f.read().splitlines()
    return lines[:1] + sorted(lines[1:])


def results(out):
    """What must equal the reference's: the results without their times."""
    kept = {name: rows(os.path.join(out, name)) for name in RESULTS + ("design.csv",)}
    if kept["status.csv"]:
        kept["status.csv"] = [line.rsplit(",", 1)[0] for line in kept["status.csv"]]
    return kept


def check(args, workdir, env, reference, call, count, error):
    name = "%s-%d-%s" % (call, count, error)
    directory = os.path.join(workdir, name)
    os.makedirs(directory)
    out = os.path.join(directory, "out")
    trace = os.path.join(directory, "trace.txt")
    injection = "inject=%s:error=%s:when=%d" % (call, error, count)
    where = "%s call %d failing with %s" % (call, count, error)
    command = traced(out, injection, trace) + ensemble_command(args.ensemble, args.program, args.design, out)
    code, stderr = run(command, args.time_limit, env)
    if code is None:
        return where, ["hang (over %g s)" % args.time_limit]
    with open(trace, errors="replace") as f:
        injected = [line for line in f if "(INJECTED)" in line]
    if not injected:
        # The syncs fall every quarter of a second: a run may make one fewer
        # than the counted one. Without a fault it must simply succeed.
        problems = [] if code == 0 and results(out) == reference else ["no fault, yet exit %d" % code]
        if not problems:
            shutil.rmtree(directory)
        return where + " (not reached)", problems
    where += " (%s)" % "; ".join(sorted({re.sub(r"^\d+ +", "", line.split(" = ")[0]).strip()
                                         for line in injected}))
    problems = []
    if code < 0:
        problems.append("signal %d" % -code)
    if code != 0:
        if "worldsim-ensemble: " not in stderr:
            problems.append("exit %d without a message" % code)
        code, stderr = run(ensemble_command(args.ensemble, args.program, args.design, out, True),
                           args.time_limit, env)
        if code == 4 and not os.path.exists(os.path.join(out, "design.toml")) and \
                not any(rows(os.path.join(out, n)) and len(rows(os.path.join(out, n))) > 1 for n in RESULTS):
            code = "nothing to continue"
        elif code != 0:
            problems.append("the resume exits %s: %s" % (code, stderr.strip()))
    if code == 0 and results(out) != reference:
        differing = [n for n, r in results(out).items() if r != reference[n]]
        problems.append("results differ from the reference: " + ", ".join(differing))
    if not problems:
        shutil.rmtree(directory)
    return where, problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True, help="the worldsim binary")
    parser.add_argument("--ensemble", required=True, help="the worldsim-ensemble binary")
    parser.add_argument("--world", required=True, help="directory with input.txt and inpop.txt")
    parser.add_argument("--runs", type=int, default=4, help="runs of the ensemble")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--time-limit", type=float, default=60.0, help="seconds an ensemble may take")
    parser.add_argument("--workdir", default=None, help="where the ensembles go (bad ones stay)")
    args = parser.parse_args()

    args.program = os.path.abspath(args.program)
    args.ensemble = os.path.abspath(args.ensemble)
    workdir = os.path.abspath(args.workdir or tempfile.mkdtemp(prefix="ensemble-faults-"))
    shutil.rmtree(workdir, ignore_errors=True)
    os.makedirs(os.path.join(workdir, "tmp"))
    env = dict(os.environ, TMPDIR=os.path.join(workdir, "tmp"))
    args.design = os.path.join(workdir, "design.toml")
    with open(args.design, "w") as f:
        f.write(DESIGN.format(world=os.path.abspath(args.world), runs=args.runs))

    whole = os.path.join(workdir, "whole")
    code, stderr = run(ensemble_command(args.ensemble, args.program, args.design, whole),
                       args.time_limit, env)
    if code != 0:
        print("ensemble faults: the ensemble without faults failed (exit %s): %s" % (code, stderr.strip()))
        return 1
    reference = results(whole)

    counted = os.path.join(workdir, "count")
    trace = os.path.join(workdir, "count-trace.txt")
    command = traced(counted, None, trace) + ensemble_command(args.ensemble, args.program, args.design, counted)
    code, stderr = run(command, args.time_limit, env)
    if code != 0:
        print("ensemble faults: the traced ensemble failed (exit %s): %s" % (code, stderr.strip()))
        return 1
    per_thread = {}
    with open(trace, errors="replace") as f:
        for line in f:
            found = CALL.match(line)
            if found and found.group(2) in CALLS:
                key = (found.group(2), found.group(1))
                per_thread[key] = per_thread.get(key, 0) + 1
    counts = {}
    for (call, _), n in per_thread.items():
        counts[call] = max(counts.get(call, 0), n)
    points = [(call, n, error) for call in CALLS for n in range(1, counts.get(call, 0) + 1)
              for error in ERRORS + (("EACCES",) if call == "openat" else ())]

    bad = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        futures = [pool.submit(check, args, workdir, env, reference, call, n, error)
                   for call, n, error in points]
        for future in concurrent.futures.as_completed(futures):
            where, problems = future.result()
            if problems:
                bad.append((where, problems))
    print("ensemble faults: %d failure points (%s, the most of one thread) in %d ensembles of %d runs"
          % (sum(counts.values()), ", ".join("%d %s" % (counts.get(c, 0), c) for c in CALLS),
             len(points), args.runs))
    for where, problems in sorted(bad):
        print("  bad: %s: %s" % (where, "; ".join(problems)))
    if bad:
        print("ensemble faults: FAILED, %d bad ensembles (kept under %s)" % (len(bad), workdir))
        return 1
    shutil.rmtree(workdir)
    print("ensemble faults: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
