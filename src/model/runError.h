// The single way a run stops on failure: an error number (the exit code)
// with a plain description. File and input errors are thrown as RunError;
// arithmetic faults trap (SIGFPE) and come back as a RunError too (see
// arithmeticStops.h). The run library turns either into the run's outcome.
#pragma once

#include <atomic>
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

// Throws an arithmetic RunError whose text names where the run on this
// thread is (RunContext::describe), when there is one.
[[noreturn]] void raiseArithmeticError(int number, const std::string& what);

// Where a run is, for the text of a stop: its year, and the routine and
// country the yearly cycle names before each step (country 0: none). A run
// owns one; the trap handler reads it, hence the atomics (see setRunContext).
struct RunContext {
  std::atomic<int> year{0};
  std::atomic<const char*> routine{nullptr};
  std::atomic<int> country{0};
  static_assert(std::atomic<const char*>::is_always_lock_free &&
                std::atomic<int>::is_always_lock_free);

  // "in year Y", then ", routine" and ", country NAME" where set.
  std::string describe() const;
};

// Makes `context` the one that setRunContext and setRunYear change on this
// thread, until the returned previous one is put back (nullptr: none).
RunContext* makeCurrentRunContext(RunContext* context);
RunContext* currentRunContext();

// Change the current run's context on this thread (nothing when there is
// none): what the model is doing now. Ordered before the arithmetic that
// follows them, so that a trap sees them, inlining across files included.
void setRunContext(const char* routine, int countryIndex = 0);
void setRunYear(int year);

// The error number for a file that cannot be opened, from the system's
// errno: 2 (an input only; a missing report's directory is 3), 3, 4, 5, 203,
// else 100 for an input and 101 for a file written.
int errorNumberForOpen(int systemError, bool forWriting);

// The plain description that goes with an error number.
const char* errorDescription(int number);

// "description (detail)": the message of a stop with `error`, as every
// entry point gives it.
std::string stopMessage(const RunError& error);

// "Runtime error N: " and `message`: the program's line on standard error.
std::string runtimeErrorLine(int number, const std::string& message);

// Prints "Runtime error N: description (detail)" to standard error and
// ends the process with exit code N (the program's way out; a caller of the
// run library gets the stop as a value instead).
[[noreturn]] void stopRun(const RunError& error);
