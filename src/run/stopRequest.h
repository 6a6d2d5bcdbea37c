// A request from outside a run that it stop at the start of its next year:
// made by the program's signals, by Ctrl-C in Python, or by any thread. Each
// run looks only at the request it is given.
#pragma once

#include <atomic>

#include "model/runError.h"

// Why a run is asked to stop: its error number and the name the message
// gives it ("SIGINT at the start of year 20; ...").
struct StopCause {
  int number;
  const char* name;
};

inline constexpr StopCause interruptStop{interrupted, "SIGINT"};
inline constexpr StopCause terminateStop{terminated, "SIGTERM"};
inline constexpr StopCause hangUpStop{terminated, "SIGHUP"};

class StopRequest {
 public:
  // Asks for a stop for `cause` (one of the causes above, or another that
  // outlives the run); the first request stands. Returns whether this one
  // was the first. Safe in a signal handler.
  bool request(const StopCause& cause) noexcept {
    const StopCause* none = nullptr;
    return cause_.compare_exchange_strong(none, &cause);
  }

  bool requested() const noexcept { return cause_.load() != nullptr; }

  // Throws RunError (the cause's number) naming `year` when a stop was
  // requested.
  void stopIfRequested(int year) const {
    if (const StopCause* cause = cause_.load()) raiseStop(*cause, year);
  }

 private:
  [[noreturn]] static void raiseStop(const StopCause& cause, int year);

  std::atomic<const StopCause*> cause_{nullptr};
  static_assert(std::atomic<const StopCause*>::is_always_lock_free);
};
