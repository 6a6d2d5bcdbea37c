#!/usr/bin/env python3
"""Fault injection: every open, write, fsync and close of a run, failed.

Runs the program once on a world under strace to count the calls it makes on
the files of a run (the two inputs, the twelve reports, the console and the
output directory), then once for every such call and every error in ENOSPC,
EIO and EACCES, with strace making just that call fail. Each time:

  - the run stops with the error number that goes with the call and the
    file (5 for EACCES on an open; 100 for an input, 101 for a report or the
    console), and "Runtime error N:" on standard error naming the file;
  - no signal, no hang (time limit);
  - every report is missing, empty or holds whole lines of the complete
    run's report from its start, and the console is a start of the complete
    console;
  - the inputs are as they were.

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

REPORTS = ("FDI.txt", "sup_dmnd.txt", "gdp.txt", "prices.txt", "stocks.txt",
           "welfare.txt", "poprates.txt", "pop_data.txt", "investR.txt",
           "investM.txt", "investP.txt", "migrants.txt")
INPUTS = ("input.txt", "inpop.txt")
CALLS = ("openat", "write", "fsync", "fdatasync", "close")
ERRORS = ("ENOSPC", "EIO", "EACCES")

# A traced call as strace -y writes it: name, first argument (a descriptor
# with its path in <>, or AT_FDCWD and a quoted path), the rest.
CALL = re.compile(r'^\d+ +(\w+)\((\d+)<([^>]*)>|^\d+ +(openat)\(AT_FDCWD[^,]*, "([^"]*)"')


def run_directory(workdir, name, world):
    directory = os.path.join(workdir, name)
    os.makedirs(directory)
    for input_name in INPUTS:
        shutil.copyfile(os.path.join(world, input_name), os.path.join(directory, input_name))
    return directory


def traced_run(program, directory, injection, limit):
    """Runs the program under strace in `directory`; returns (exit code or
    None after the time limit, standard error, the trace's lines)."""
    paths = [directory] + [os.path.join(directory, n) for n in REPORTS + INPUTS + ("console.txt",)]
    command = ["strace", "-f", "-qq", "-y", "-e", "trace=" + ",".join(CALLS),
               "-o", os.path.join(directory, "trace.txt")]
    for path in paths:
        command += ["-P", path]
    if injection:
        command += ["-e", injection]
    command += [program, "--in", directory, "--out", directory]
    with open(os.path.join(directory, "console.txt"), "wb") as console:
        try:
            done = subprocess.run(command, stdout=console, stderr=subprocess.PIPE,
                                  timeout=limit)
        except subprocess.TimeoutExpired:
            return None, "", []
    with open(os.path.join(directory, "trace.txt"), errors="replace") as trace:
        lines = trace.read().splitlines()
    return done.returncode, done.stderr.decode(errors="replace"), lines


def called_file(line):
    """The name of the file a traced call works on: a report or input name,
    "console" or "directory"."""
    found = CALL.match(line)
    if not found:
        return None
    path = found.group(3) if found.group(1) else found.group(5)
    name = os.path.basename(path)
    if name == "console.txt":
        return "console"
    if name in REPORTS or name in INPUTS:
        return name
    return "directory"


def expected_number(call, error, name):
    if call == "openat" and error == "EACCES":
        return 5
    return 100 if name in INPUTS else 101


def whole_lines_of(text, complete):
    return complete.startswith(text) and (not text or text.endswith(b"\r\n"))


def read(path):
    with open(path, "rb") as f:
        return f.read()


def check(program, world, expected, workdir, call, count, error, limit):
    name = "%s-%d-%s" % (call, count, error)
    directory = run_directory(workdir, name, world)
    injection = "inject=%s:error=%s:when=%d" % (call, error, count)
    code, stderr, trace = traced_run(program, directory, injection, limit)
    where = "%s call %d failing with %s" % (call, count, error)
    if code is None:
        return where, ["hang (over %g s)" % limit]
    injected = [line for line in trace if "(INJECTED)" in line]
    if len(injected) != 1:
        return where, ["strace injected %d calls, not 1" % len(injected)]
    target = called_file(injected[0])
    where += " (%s)" % target
    problems = []
    want = expected_number(call, error, target)
    if code < 0:
        problems.append("signal %d" % -code)
    elif code != want:
        problems.append("exit %d, not %d" % (code, want))
    if ("Runtime error %d:" % want) not in stderr:
        problems.append("no \"Runtime error %d:\" on standard error" % want)
    if target not in stderr:
        problems.append("the message does not name %s: %s" % (target, stderr.strip()))
    for report in REPORTS:
        path = os.path.join(directory, report)
        if os.path.exists(path) and not whole_lines_of(read(path), read(os.path.join(expected, report))):
            problems.append("%s holds more than whole lines of the run" % report)
    if not read(os.path.join(expected, "console.txt")).startswith(
            read(os.path.join(directory, "console.txt"))):
        problems.append("the console is not a start of the run's console")
    for input_name in INPUTS:
        if read(os.path.join(directory, input_name)) != read(os.path.join(world, input_name)):
            problems.append("%s was changed" % input_name)
    if not problems:
        shutil.rmtree(directory)
    return where, problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True, help="the worldsim binary")
    parser.add_argument("--world", required=True, help="directory with input.txt and inpop.txt")
    parser.add_argument("--expected", required=True,
                        help="directory with the world's complete reports and console.txt")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--time-limit", type=float, default=30.0, help="seconds a run may take")
    parser.add_argument("--workdir", default=None, help="where the runs happen (bad ones stay)")
    args = parser.parse_args()

    program = os.path.abspath(args.program)
    world = os.path.abspath(args.world)
    expected = os.path.abspath(args.expected)
    workdir = os.path.abspath(args.workdir or tempfile.mkdtemp(prefix="faults-"))
    shutil.rmtree(workdir, ignore_errors=True)
    os.makedirs(workdir)

    code, stderr, trace = traced_run(program, run_directory(workdir, "count", world), None,
                                     args.time_limit)
    if code != 0:
        print("faults: the run without injection failed (exit %s): %s" % (code, stderr.strip()))
        return 1
    counts = {}
    for line in trace:
        found = CALL.match(line)
        if found:
            call = found.group(1) or found.group(4)
            counts[call] = counts.get(call, 0) + 1
    points = [(call, n) for call in CALLS for n in range(1, counts.get(call, 0) + 1)]

    bad = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        futures = [pool.submit(check, program, world, expected, workdir, call, n, error,
                               args.time_limit)
                   for call, n in points for error in ERRORS]
        for future in concurrent.futures.as_completed(futures):
            where, problems = future.result()
            if problems:
                bad.append((where, problems))
    print("faults: %d failure points (%s) x %d errors (%s) = %d runs of %s"
          % (len(points), ", ".join("%d %s" % (counts.get(c, 0), c) for c in CALLS),
             len(ERRORS), ", ".join(ERRORS), len(points) * len(ERRORS), args.world))
    for where, problems in sorted(bad):
        print("  bad: %s: %s" % (where, "; ".join(problems)))
    if bad:
        print("faults: FAILED, %d bad runs (kept under %s)" % (len(bad), workdir))
        return 1
    shutil.rmtree(workdir)
    print("faults: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
