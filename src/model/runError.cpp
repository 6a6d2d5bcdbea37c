/*
 * Raises, words and reports the stops of a run. A thread-local pointer names the context of the
 * run on this thread; the setters update it as the model moves on, and an arithmetic error appends
 * its description to the text. File and input errors carry only their own detail. Either way the
 * number in the RunError selects the description and, in stopRun, becomes the exit code.
 */
#include "model/runError.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "model/countryIds.h"

namespace {

// The context of the run in progress on this thread, if any.
thread_local RunContext* currentContext = nullptr;

}  // namespace

void raiseRunError(int number, const std::string& detail) {
  throw RunError(number, detail);
}

void raiseArithmeticError(int number, const std::string& what) {
  const RunContext* const context = currentContext;
  throw RunError(number, context == nullptr ? what : what + " " + context->describe());
}

// The context is borrowed, not owned: put the returned pointer back before the installed context
// is destroyed, or later calls on this thread would follow a dangling pointer. Handing back the
// previous one lets installations nest.
RunContext* makeCurrentRunContext(RunContext* context) {
  RunContext* const previous = currentContext;
  currentContext = context;
  return previous;
}

RunContext* currentRunContext() { return currentContext; }

// Relaxed atomic stores between signal fences: no optimisation moves or
// drops them past the arithmetic that may trap after them.
void setRunContext(const char* routine, int countryIndex) {
  RunContext* const context = currentContext;
  if (context == nullptr) return;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  // Only the pointer is kept, so the routine text must outlive its use here, as a string literal
  // does.
  context->routine.store(routine, std::memory_order_relaxed);
  context->country.store(countryIndex, std::memory_order_relaxed);
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

void setRunYear(int year) {
  RunContext* const context = currentContext;
  if (context == nullptr) return;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  context->year.store(year, std::memory_order_relaxed);
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

// Year 3 with no routine and country 0 gives just "in year 3".
std::string RunContext::describe() const {
  const char* const routineNow = routine.load(std::memory_order_relaxed);
  const int countryNow = country.load(std::memory_order_relaxed);
  std::string text = "in year " + std::to_string(year.load(std::memory_order_relaxed));
  if (routineNow != nullptr) {
    text += ", ";
    text += routineNow;
  }
  // Country 0 means none; the check also keeps any other number outside 1 to 7 away from
  // countryId.
  if (countryNow >= 1 && countryNow <= 7) {
    text += ", country ";
    text += countryId(countryNow);
  }
  return text;
}

int errorNumberForOpen(int systemError, bool forWriting) {
  switch (systemError) {
    // A missing input is the file itself; a file to be written would be created, so ENOENT then
    // points to its directory.
    case ENOENT: return forWriting ? pathNotFound : fileNotFound;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG: return pathNotFound;
    case EMFILE:
    case ENFILE: return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
    case ENXIO: return accessDenied;
    case ENOMEM: return outOfMemory;
    default: return forWriting ? writeFault : readFault;
  }
}

const char* errorDescription(int number) {
  switch (number) {
    case fileNotFound: return "file not found";
    case pathNotFound: return "path not found";
    case tooManyOpenFiles: return "too many open files";
    case accessDenied: return "file access denied";
    case readFault: return "disk read error";
    case writeFault: return "disk write error";
    case invalidNumericFormat: return "invalid numeric format";
    case interrupted: return "interrupted";
    case terminated: return "terminated";
    case divisionByZero: return "division by zero";
    case outOfMemory: return "out of memory";
    case floatingOverflow: return "floating-point overflow";
    case invalidFloatingOperation: return "invalid floating-point operation";
    default: return "run stopped";
  }
}

std::string stopMessage(const RunError& error) {
  return std::string(errorDescription(error.number)) + " (" + error.what() + ")";
}

std::string runtimeErrorLine(int number, const std::string& message) {
  return "Runtime error " + std::to_string(number) + ": " + message;
}

// The message is built from the error alone, so this also works when no run context is installed.
void stopRun(const RunError& error) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s\n", runtimeErrorLine(error.number, stopMessage(error)).c_str());
  std::fflush(stderr);
  // _Exit runs no atexit handlers or static destructors and need not flush streams, hence the
  // explicit flushes above.
  std::_Exit(error.number);
}
