/*
 * Sets up the process before a run and turns stop signals into an orderly end. The handler just
 * records the first signal; the run asks for it at the start of a year through stopIfSignalled,
 * which raises a RunError from ordinary code, where strings and exceptions are allowed.
 */
#include "run/processSetup.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>

#include "model/runError.h"
#include "reports/console.h"
#include "reports/standardStreams.h"

namespace {

// 0 means no signal has come, as signal numbers start at 1.
volatile std::sig_atomic_t pendingSignal = 0;

void noteStopSignal(int signalNumber) {
  if (pendingSignal != 0) {  // asked twice: stop now, whatever the state
    std::signal(signalNumber, SIG_DFL);
    // The signal is blocked while its handler runs, so the default action strikes when the handler
    // returns.
    std::raise(signalNumber);
    return;
  }
  pendingSignal = signalNumber;
}

void stopOn(int signalNumber) {
  struct sigaction previous {};
  // nohup, for one, starts a program with SIGHUP ignored, and that choice is kept.
  if (sigaction(signalNumber, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = noteStopSignal;
  action.sa_flags = SA_RESTART;  // a console write that waits goes on waiting
  sigemptyset(&action.sa_mask);
  sigaction(signalNumber, &action, nullptr);
}

}  // namespace

void prepareProcess() {
  holdStandardStreams();
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  stopOn(SIGINT);
  stopOn(SIGTERM);
  stopOn(SIGHUP);  // a dropped terminal or ssh connection ends the run as SIGTERM does
}

void stopIfSignalled(int year) {
  const int signalNumber = pendingSignal;
  if (signalNumber == 0) return;
  const bool interrupt = signalNumber == SIGINT;
  raiseRunError(interrupt ? interrupted : terminated,
                std::string(interrupt ? "SIGINT" : signalNumber == SIGHUP ? "SIGHUP" : "SIGTERM") +
                    " at the start of year " +
                    std::to_string(year) + "; the reports hold the years before it");
}

int finishProcess() {
  try {
    finishStandardOutput();
  } catch (const RunError& error) {
    stopRun(error);
  }
  return 0;
}
