// A SIGFPE that a process sent (kill, tgkill, raise: si_code of a user) is
// no arithmetic fault: it takes its default action, in a run or out of one,
// while a fault of the run's own stops it.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <csignal>

#include "support/arithmeticStop.h"

namespace {

// What the process does with a SIGFPE without the run's handler (make
// check-sanitize keeps AddressSanitizer's own handler out).
const auto defaultAction = testing::KilledBySignal(SIGFPE);

TEST(ArithmeticStops, ASignalSentIsNoFaultOfTheRun) {
  volatile double zero = 0;
  EXPECT_EQ(arithmeticStopNumber([&] { [[maybe_unused]] volatile double q = 1 / zero; }), 200);
  // Sent to the thread in a run: not a stop 200.
  EXPECT_EXIT(arithmeticStopNumber([] { std::raise(SIGFPE); }), defaultAction, "");
  // Sent to the process after a run: as without the run's handler.
  EXPECT_EXIT(
      {
        arithmeticStopNumber([] {});
        kill(getpid(), SIGFPE);
        std::exit(0);
      },
      defaultAction, "");
}

}  // namespace
