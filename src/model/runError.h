// The single way a run stops on failure: an error number (the exit code)
// with a plain description. File and input errors are thrown as RunError and
// caught by the entry point; arithmetic faults trap (SIGFPE) and end the run
// from the trap handler through the same report.
#pragma once

#include <stdexcept>
#include <string>

enum ErrorNumber : int {
  fileNotFound = 2,
  pathNotFound = 3,
  tooManyOpenFiles = 4,
  accessDenied = 5,
  readFault = 100,
  writeFault = 101,
  invalidNumericFormat = 106,
  interrupted = 130,  // SIGINT, as the shell numbers it (128 + 2)
  terminated = 143,   // SIGTERM (128 + 15)
  divisionByZero = 200,
  outOfMemory = 203,
  floatingOverflow = 205,
  invalidFloatingOperation = 207,
};

struct RunError : std::runtime_error {
  int number;
  RunError(int errorNumber, const std::string& detail)
      : std::runtime_error(detail), number(errorNumber) {}
};

// Throws RunError(number, detail).
[[noreturn]] void raiseRunError(int number, const std::string& detail);

// Throws an arithmetic RunError whose text names the year and the current
// routine and country.
[[noreturn]] void raiseArithmeticError(int number, const std::string& what);

// What the model is doing right now, for the text of an arithmetic stop.
// The yearly cycle sets it before each step; countryIndex 0 means "none".
void setRunContext(const char* routine, int countryIndex = 0);
std::string describeRunContext();

// The error number for a file that cannot be opened, from the system's
// errno: 2 (an input only; a missing report's directory is 3), 3, 4, 5, 203,
// else 100 for an input and 101 for a file written.
int errorNumberForOpen(int systemError, bool forWriting);

// The plain description that goes with an error number.
const char* errorDescription(int number);

// Writes out whatever must survive a stop (the entry point registers the
// flushing of the report files here).
void setStopHook(void (*hook)());

// Prints "Runtime error N: description (detail)" to standard error, runs the
// stop hook and ends the process with exit code N.
[[noreturn]] void stopRun(const RunError& error);

// Turns floating-point division by zero, overflow and invalid operations into
// traps whose handler stops the run with 200, 205 or 200 (0/0) respectively.
void enableArithmeticStops();
void disableArithmeticStops();
