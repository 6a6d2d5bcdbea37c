#include "model/runError.h"

#include <atomic>
#include <cerrno>
#include <cfenv>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "model/year.h"

namespace {

// Read by the trap handler: lock-free atomics, with signal fences around
// each change, so that no optimisation (inlining across files included)
// moves or drops a store past the arithmetic that traps.
std::atomic<const char*> contextRoutine{nullptr};
std::atomic<int> contextCountry{0};
static_assert(std::atomic<const char*>::is_always_lock_free && std::atomic<int>::is_always_lock_free);
void (*stopHook)() = nullptr;

const char* const countryNames[] = {"",       "rich1",   "rich2", "middle1",
                                    "middle2", "middle3", "poor1", "poor2"};

constexpr int trappedExceptions = FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID;

void arithmeticTrap(int, siginfo_t* info, void*) {
  // An invalid operation can only come from 0/0 here: logarithms are checked
  // before they are taken and no NaN or infinity can enter from the input.
  int number = divisionByZero;
  const char* what = "division by zero";
  if (info != nullptr && info->si_code == FPE_FLTOVF) {
    number = floatingOverflow;
    what = "floating-point overflow";
  } else if (info != nullptr && info->si_code == FPE_FLTINV) {
    what = "division of zero by zero";
  }
  stopRun(RunError(number, std::string(what) + " " + describeRunContext()));
}

}  // namespace

void raiseRunError(int number, const std::string& detail) {
  throw RunError(number, detail);
}

void raiseArithmeticError(int number, const std::string& what) {
  throw RunError(number, what + " " + describeRunContext());
}

void setRunContext(const char* routine, int countryIndex) {
  std::atomic_signal_fence(std::memory_order_seq_cst);
  contextRoutine.store(routine, std::memory_order_relaxed);
  contextCountry.store(countryIndex, std::memory_order_relaxed);
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

std::string describeRunContext() {
  const char* const routine = contextRoutine.load(std::memory_order_relaxed);
  const int country = contextCountry.load(std::memory_order_relaxed);
  std::string text = "in year " + std::to_string(year);
  if (routine != nullptr) {
    text += ", ";
    text += routine;
  }
  if (country >= 1 && country <= 7) {
    text += ", country ";
    text += countryNames[country];
  }
  return text;
}

int errorNumberForOpen(int systemError, bool forWriting) {
  switch (systemError) {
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

void setStopHook(void (*hook)()) { stopHook = hook; }

void stopRun(const RunError& error) {
  disableArithmeticStops();
  std::fflush(stdout);
  if (stopHook != nullptr) {
    stopHook();
  }
  std::fprintf(stderr, "Runtime error %d: %s (%s)\n", error.number,
               errorDescription(error.number), error.what());
  std::fflush(stderr);
  std::_Exit(error.number);
}

void enableArithmeticStops() {
  struct sigaction action {};
  action.sa_sigaction = arithmeticTrap;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  sigaction(SIGFPE, &action, nullptr);
  std::feclearexcept(FE_ALL_EXCEPT);
  feenableexcept(trappedExceptions);
}

void disableArithmeticStops() {
  fedisableexcept(trappedExceptions);
  std::feclearexcept(FE_ALL_EXCEPT);
}
