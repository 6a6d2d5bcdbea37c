// The process around a run: standard streams that are surely open, signals
// that end a run through its error stop, and the last check of the console.
#pragma once

// Call first thing. Opens /dev/null on whichever of descriptors 0, 1 and 2
// is closed, so that no file of the run takes its place; makes a closed pipe
// (SIGPIPE) and a file-size limit (SIGXFSZ) fail the write, which stops the
// run with 101; makes SIGINT, SIGTERM and SIGHUP stop the run at the start of the
// next year (see stopIfSignalled), unless they were ignored when the program
// started. A second such signal before the stop ends the process at once.
void prepareProcess();

// Stops the run, at the start of `year`, with 130 (SIGINT) or 143 (SIGTERM,
// SIGHUP) when one has arrived. (The signal is the process's: every run stops.)
void stopIfSignalled(int year);

// Writes out standard output and checks that nothing written to it was
// lost; returns the exit code 0, or stops the program with 101.
int finishProcess();
