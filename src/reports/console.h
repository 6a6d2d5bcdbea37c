// The progress console of a run: whole lines in program order, on standard
// output. A failed or short write stops the run with 101, as for a report.
#pragma once

#include <cstddef>
#include <string_view>

// Lines not yet handed to standard output: they go out a year (or the
// buffer) at a time, each at once where standard output is a terminal. A
// run owns its console; a silent one drops every line.
struct Console {
  static constexpr size_t room = 4096;
  bool silent = false;
  char pending[room];
  size_t pendingLength = 0;
  int toTerminal = -1;  // not yet known
};

void consoleLine(Console& console, std::string_view text);

// Makes the lines written so far reach the terminal (once a year at least).
void flushConsole(Console& console);

// For a run that is stopping: writes out the lines held, ignoring failures.
void flushConsoleQuietly(Console& console);

// At the program's end: writes out standard output and checks that no
// earlier write to it failed.
void finishStandardOutput();
