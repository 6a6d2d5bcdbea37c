#include "model/arithmeticStops.h"

#include <cfenv>
#include <csetjmp>
#include <csignal>
#include <mutex>
#include <string>

// Where a trap on this thread goes: the landing of the innermost
// runWithArithmeticStops, and what the trap was.
struct TrapLanding {
  sigjmp_buf jump;
  volatile std::sig_atomic_t code = 0;  // si_code of the trap
  std::fenv_t callerEnvironment;        // as the run found it
  RunContext* context = nullptr;  // of the run
};

namespace {

constexpr int trappedExceptions = FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID;

thread_local TrapLanding* currentLanding = nullptr;

// The SIGFPE disposition found before ours, for the threads in no run.
struct sigaction previousAction {};

void arithmeticTrap(int signalNumber, siginfo_t* info, void* ucontext) {
  // kill, tgkill or sigqueue (si_code of a user, at most 0): a process sent
  // it, no operation of this thread faulted.
  const bool sent = info != nullptr && info->si_code <= 0;
  TrapLanding* const landing = currentLanding;
  if (landing != nullptr && !sent) {
    landing->code = info != nullptr ? info->si_code : 0;
    siglongjmp(landing->jump, 1);
  }
  // Not in a run, or sent: as the process would have had it.
  if ((previousAction.sa_flags & SA_SIGINFO) != 0 && previousAction.sa_sigaction != nullptr) {
    previousAction.sa_sigaction(signalNumber, info, ucontext);
  } else if (previousAction.sa_handler != SIG_DFL && previousAction.sa_handler != SIG_IGN &&
             previousAction.sa_handler != nullptr) {
    previousAction.sa_handler(signalNumber);
  } else if (sent) {
    // The default action (the end of the process), unless it was ignored.
    if (previousAction.sa_handler == SIG_IGN) return;
    std::signal(SIGFPE, SIG_DFL);
    std::raise(SIGFPE);
  } else {
    // Returning repeats the faulting operation, which then takes the
    // default action.
    std::signal(SIGFPE, SIG_DFL);
  }
}

void installTrapHandler() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    struct sigaction action {};
    action.sa_sigaction = arithmeticTrap;
    // SA_NODEFER: the jump out of the handler leaves SIGFPE unblocked.
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    sigaction(SIGFPE, &action, &previousAction);
  });
}

RunError trapError(int code, const RunContext& context) {
  // An invalid operation can only come from 0/0 here: logarithms are checked
  // before they are taken and no NaN or infinity can enter from the input.
  // It is a division by zero as x/0 is: which of the two traps a quotient of
  // zeros meets depends on how the compiler arranged it.
  int number = divisionByZero;
  const char* what = "division by zero";
  if (code == FPE_FLTOVF) {
    number = floatingOverflow;
    what = "floating-point overflow";
  }
  return RunError(number, std::string(what) + " " + context.describe());
}

// Puts back the thread's state as runWithArithmeticStops found it.
struct ThreadStateKept {
  TrapLanding& landing;
  RunContext* previousContext;
  TrapLanding* previousLanding;
  ~ThreadStateKept() {
    currentLanding = previousLanding;
    makeCurrentRunContext(previousContext);
    std::fesetenv(&landing.callerEnvironment);
  }
};

// The jump lands in this frame, which owns nothing that a jump could skip.
bool trapped(TrapLanding& landing, const std::function<void()>& work) {
  if (sigsetjmp(landing.jump, 1) != 0) return true;
  // The model's own environment, whatever the caller's: rounding to
  // nearest, no flags, its three traps.
  std::fesetenv(FE_DFL_ENV);
  feenableexcept(trappedExceptions);
  work();
  return false;
}

}  // namespace

void runWithArithmeticStops(RunContext& context, const std::function<void()>& work) {
  installTrapHandler();
  TrapLanding landing;
  landing.context = &context;
  std::fegetenv(&landing.callerEnvironment);
  const ThreadStateKept kept{landing, makeCurrentRunContext(&context), currentLanding};
  currentLanding = &landing;
  if (trapped(landing, work)) {
    // The handler's floating-point state is in force (traps off) until
    // `kept` puts the caller's back.
    throw trapError(landing.code, context);
  }
}

ArithmeticStopsPaused::ArithmeticStopsPaused() : paused_(currentLanding) {
  if (paused_ == nullptr) return;
  std::fegetenv(&runEnvironment_);
  std::fesetenv(&paused_->callerEnvironment);
  std::fesetround(FE_TONEAREST);  // what observers compute from the run is rounded as the run is
  currentLanding = nullptr;
  makeCurrentRunContext(nullptr);
}

ArithmeticStopsPaused::~ArithmeticStopsPaused() {
  if (paused_ == nullptr) return;
  makeCurrentRunContext(paused_->context);
  currentLanding = paused_;
  std::fesetenv(&runEnvironment_);
}
