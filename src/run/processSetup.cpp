#include "run/processSetup.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>

#include "model/runError.h"
#include "reports/console.h"
#include "reports/standardStreams.h"

namespace {

// The request the signals make: the program's run's, reached from the
// handler, which can be given nothing.
std::atomic<StopRequest*> signalledRequest{nullptr};

void noteStopSignal(int signalNumber) {
  StopRequest* const request = signalledRequest.load();
  const StopCause& cause = signalNumber == SIGINT ? interruptStop : signalNumber == SIGHUP ? hangUpStop : terminateStop;
  if (request == nullptr || !request->request(cause)) {  // asked twice: stop now, whatever the state
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
  }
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

void prepareProcess(StopRequest& signals) {
  signalledRequest.store(&signals);
  holdStandardStreams();
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  stopOn(SIGINT);
  stopOn(SIGTERM);
  stopOn(SIGHUP);  // a dropped terminal or ssh connection ends the run as SIGTERM does
}

int finishProcess() {
  try {
    finishStandardOutput();
  } catch (const RunError& error) {
    stopRun(error);
  }
  return 0;
}
