#include "model/runMemory.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

struct Kept {
  int value = 0;
};
using KeptMemory = RunMemory<Kept>;

// A run's memory is the current one only while the run holds it, an inner
// run's inside an outer one's; outside every run the thread has a scratch
// memory of its own, which no other thread sees.
TEST(RunMemory, IsTheInstalledOneWhileItIsHeldElseTheThreadsOwn) {
  Kept& scratch = KeptMemory::current();
  Kept outer, inner;
  {
    const KeptMemory::Use useOuter(outer);
    EXPECT_EQ(&KeptMemory::current(), &outer);
    {
      const KeptMemory::Use useInner(inner);
      EXPECT_EQ(&KeptMemory::current(), &inner);
    }
    EXPECT_EQ(&KeptMemory::current(), &outer);
  }
  EXPECT_EQ(&KeptMemory::current(), &scratch);

  scratch.value = 1;
  int seenElsewhere = -1;
  const Kept* elsewhere = nullptr;
  std::thread other([&] {
    elsewhere = &KeptMemory::current();
    seenElsewhere = KeptMemory::current().value;
  });
  other.join();
  EXPECT_NE(elsewhere, &scratch);
  EXPECT_EQ(seenElsewhere, 0);
}

}  // namespace
