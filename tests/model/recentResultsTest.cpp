// Kept results must be the very doubles a fresh computation gives, and a
// key must match only bit for bit.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "model/power.h"
#include "model/recentResults.h"

namespace {

TEST(PowerBase, GivesPowerToTheLastBitForEveryExponent) {
  for (double base : {0.0, -0.0, -2.5, 1e-300, 0.05, 0.93, 1.0, 1.07, 2.0, 1e300}) {
    PowerBase kept(base);
    for (double exponent : {0.0, -0.0, 0.2, 0.5, 1.0, -1.0, 1.5, 10.0, -14.0, 0.785}) {
      // The bits are compared because == takes 0.0 and -0.0 as equal and would reject a NaN even
      // when both sides give the same one.
      EXPECT_EQ(std::bit_cast<std::uint64_t>(kept.raisedTo(exponent)),
                std::bit_cast<std::uint64_t>(Power(base, exponent)))
          << base << "^" << exponent;
    }
  }
}

TEST(PowerLadder, GivesPowerToTheLastBitOnAndOffItsRungs) {
  for (double base : {0.0, -0.0, -2.5, 1e-300, 0.05, 0.93, 1.0, 1.07, 1e300}) {
    PowerLadder kept(base);
    // Twice, so that the second round reads the kept rungs.
    for (int round = 0; round < 2; ++round) {
      for (double exponent : {0.0, -0.0, 1.0, 10.0, 20.0, 63.0, 64.0, 65.0, 1e6, 0.5, 10.5,
                              -1.0, -14.0, 0.785}) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(kept.raisedTo(exponent)),
                  std::bit_cast<std::uint64_t>(Power(base, exponent)))
            << base << "^" << exponent;
      }
    }
  }
}

TEST(RecentBases, GivesPowerToTheLastBitWhicheverBasesItKeeps) {
  // There is room for two bases, while ten are asked in turn with 0.5 after each, so a base has
  // been pushed out by the time its next round comes.
  RecentBases<2> kept;
  const double bases[] = {0.0, -0.0, -2.5, 1e-300, 0.05, 0.93, 1.0, 1.07, 2.0, 1e300};
  // Bases revisited in turn, so that some logarithms are kept and some
  // have been forgotten.
  for (int round = 0; round < 3; ++round) {
    for (double base : bases) {
      for (double exponent : {0.0, -0.0, 0.2, 1.0, -14.0, 0.785}) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(kept.power(base, exponent)),
                  std::bit_cast<std::uint64_t>(Power(base, exponent)))
            << base << "^" << exponent;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(kept.power(0.5, exponent)),
                  std::bit_cast<std::uint64_t>(Power(0.5, exponent)));
      }
    }
  }
}

// With two slots, 3 and 4 are computed first. Asking for 3 again makes 4 the older one, so 5 takes
// its place: 3 is still kept, but 4 has to be computed a fourth time. A hit must therefore renew a
// key's age, or 3 would be lost instead.
TEST(RecentResults, ComputesEachKeptKeyOnceAndForgetsTheLeastRecentlyUsed) {
  RecentResults<double, 1, 2> kept;
  int computed = 0;
  auto square = [&](double x) {
    return kept.get({x}, [&] {
      ++computed;
      return x * x;
    });
  };
  EXPECT_EQ(square(3), 9);
  EXPECT_EQ(square(4), 16);
  EXPECT_EQ(square(3), 9);  // kept
  EXPECT_EQ(computed, 2);
  EXPECT_EQ(square(5), 25);  // replaces 4, used longest ago
  EXPECT_EQ(square(3), 9);
  EXPECT_EQ(computed, 3);
  EXPECT_EQ(square(4), 16);
  EXPECT_EQ(computed, 4);
}

TEST(RecentResults, WithOneSlotKeepsTheLastKeyOnly) {
  RecentResults<double, 1, 1> kept;
  int computed = 0;
  auto square = [&](double x) {
    return kept.get({x}, [&] {
      ++computed;
      return x * x;
    });
  };
  EXPECT_EQ(square(0.0), 0);  // a zero key is a key, not an empty slot
  EXPECT_EQ(square(0.0), 0);
  EXPECT_EQ(computed, 1);
  // The 3 pushes 0 out of the single slot, so the next 0 is computed anew: 0, 3 and 0 make three
  // computations.
  EXPECT_EQ(square(3), 9);
  EXPECT_EQ(square(0.0), 0);
  EXPECT_EQ(computed, 3);
}

TEST(RecentResults, FindsAKeptResultWithoutComputingOrReplacingAny) {
  RecentResults<double, 2, 2> kept;
  kept.get({1, 2}, [] { return 3.0; });
  kept.get({4, 5}, [] { return 9.0; });
  ASSERT_NE(kept.find({1, 2}), nullptr);
  EXPECT_EQ(*kept.find({1, 2}), 3);
  EXPECT_EQ(kept.find({2, 1}), nullptr);
  EXPECT_EQ(kept.find({1, std::nextafter(2.0, 3.0)}), nullptr);
  // A find is no use: {1, 2}, used longest ago, is still the one replaced.
  kept.get({6, 7}, [] { return 13.0; });
  EXPECT_EQ(kept.find({1, 2}), nullptr);
  ASSERT_NE(kept.find({4, 5}), nullptr);
  EXPECT_EQ(*kept.find({4, 5}), 9);
}

TEST(RecentResults, TellsZeroFromMinusZero) {
  RecentResults<double> kept;
  // As numbers 0.0 and -0.0 are equal, so a key compared with == would hand the kept 0.0 to the
  // second call and lose the sign.
  auto same = [&](double x) { return kept.get({x}, [x] { return x; }); };
  EXPECT_FALSE(std::signbit(same(0.0)));
  EXPECT_TRUE(std::signbit(same(-0.0)));
}

TEST(KeptPower, MatchesOnBaseAndExponentBoth) {
  RecentPowers<2> kept;
  // The second pair shares its base with the first and the third its exponent with the second, so
  // a match on one half alone would give a wrong power.
  EXPECT_EQ(keptPower(kept, 2, 3), Power(2, 3));
  EXPECT_EQ(keptPower(kept, 2, 0.5), Power(2, 0.5));
  EXPECT_EQ(keptPower(kept, 3, 0.5), Power(3, 0.5));
  EXPECT_EQ(keptPower(kept, 2, 3), Power(2, 3));
}

}  // namespace
