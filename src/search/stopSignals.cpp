/*
 * Blocks the stop signals in the calling thread, and in threads it starts afterwards, for as long
 * as the object lives.
 */
#include "search/stopSignals.h"

#include <pthread.h>

#include <initializer_list>

StopSignalsHeld::StopSignalsHeld() {
  sigemptyset(&stops_);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stops_, s);
  pthread_sigmask(SIG_BLOCK, &stops_, &previous_);
}

StopSignalsHeld::~StopSignalsHeld() {
  const timespec now{0, 0};
  // A zero timeout takes pending signals without waiting; this must precede the unblocking, which
  // would deliver them.
  while (sigtimedwait(&stops_, nullptr, &now) > 0) {
  }
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}
