// The progress console: whole lines in program order, on standard output.
// A failed or short write stops the run with 101, as for a report.
#pragma once

#include <string_view>

void consoleLine(std::string_view text);

// Makes the lines written so far reach the terminal (once a year at least).
void flushConsole();

// For a run that is stopping: writes out the lines held, ignoring failures.
void flushConsoleQuietly();

// Writes out the console at the end and checks that no earlier write to
// standard output failed.
void finishConsole();
