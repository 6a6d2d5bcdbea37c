// SIGINT, SIGTERM and SIGHUP held back for the whole of a search, so that
// one arriving between two batches of runs is not lost or fatal: it waits
// until the worker pool takes it at the start of the next batch, which then
// stops the search cleanly.
#pragma once

#include <signal.h>

class StopSignalsHeld {
 public:
  StopSignalsHeld();
  // Takes a stop signal still waiting (the search ended before a batch saw
  // it) and restores the mask.
  ~StopSignalsHeld();
  StopSignalsHeld(const StopSignalsHeld&) = delete;
  StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;

 private:
  sigset_t stops_, previous_;
};
