// Arithmetic faults as stops: floating-point division by zero, overflow and
// invalid operations trap, and the trap hands control back to the caller.
#pragma once

#include <cfenv>
#include <functional>

#include "model/runError.h"

// Runs `work` on this thread in the default floating-point environment
// (rounding to nearest) with division by zero, overflow and invalid
// operations trapping, and `context` as the thread's run context. A trap
// ends `work` at the faulting operation and is thrown from here as a
// RunError: 205 for an overflow, else 200 ("division by zero", also for
// 0/0), its text naming `context`. The frames of `work` are
// left at once, their destructors unrun: what `work` calls must own nothing
// (no heap memory, no open file) while it computes; its caller owns it. The
// thread's floating-point environment and its previous run context are put
// back on every way out, and the thread can run again at once.
void runWithArithmeticStops(RunContext& context, const std::function<void()>& work);

// For the time it lives, the current thread computes with the
// floating-point environment its run's caller had (its flags and traps)
// but rounding to nearest as the run does, no traps of the run and no run
// context: for code the run calls that is not the model's (an observer,
// such as the data file's, whose values must not depend on the caller's
// rounding). Nothing when the thread is in no run.
class ArithmeticStopsPaused {
 public:
  ArithmeticStopsPaused();
  ~ArithmeticStopsPaused();
  ArithmeticStopsPaused(const ArithmeticStopsPaused&) = delete;
  ArithmeticStopsPaused& operator=(const ArithmeticStopsPaused&) = delete;

 private:
  struct TrapLanding* paused_;
  std::fenv_t runEnvironment_;
};
