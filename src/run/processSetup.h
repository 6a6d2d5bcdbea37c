// The process around a run: standard streams that are surely open, signals
// that end a run through its error stop, and the last check of the console.
#pragma once

#include "run/stopRequest.h"

// Call first thing. Opens /dev/null on whichever of descriptors 0, 1 and 2
// is closed, so that no file of the run takes its place; makes a closed pipe
// (SIGPIPE) and a file-size limit (SIGXFSZ) fail the write, which stops the
// run with 101; makes SIGINT, SIGTERM and SIGHUP request a stop in `signals`
// (the run given it stops at the start of its next year with 130 or 143),
// unless they were ignored when the program started. A second such signal
// before the stop ends the process at once. `signals` lives as long as the
// process.
void prepareProcess(StopRequest& signals);

// Writes out standard output and checks that nothing written to it was
// lost; returns the exit code 0, or stops the program with 101.
int finishProcess();
