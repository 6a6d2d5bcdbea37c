#include "population/emigration.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "model/power.h"

namespace {

TEST(ComputeEmigrationRate, RateWithAndWithoutItsFloor) {
  const double atTwo = 0.15 * (1 - std::exp(-0.7 * std::log(2.0)));
  const double atHalf = 0.15 * (1 - std::exp(-0.7 * std::log(0.5)));
  const struct {
    double x, unfloored, rate;
  } cases[] = {{2, atTwo, atTwo}, {1, 0, 0}, {0.5, atHalf, 0}};
  for (const auto& c : cases) {
    const EmigrationRate rate = computeEmigrationRate(c.x);
    EXPECT_DOUBLE_EQ(rate.rate, c.rate) << c.x;
    EXPECT_DOUBLE_EQ(rate.unfloored, c.unfloored) << c.x;
  }
}

TEST(ComputeEntryBarriers, CrowdingAgeingAndSkillGap) {
  ByCountry skillLevel{0, 2, 2, 1, 1, 1, 0.5, 0.5};
  ByCountry entryBarrier{};
  // crowding 32 gives the factor 2, an elderly share of 1/16 the factor 1/2
  PopulationMemory memory;
  computeEntryBarriers(entryBarrier, 32, 0.0625, skillLevel, 2, memory);

  const double expected[] = {0, 1, 1, std::sqrt(8.0), std::sqrt(8.0), std::sqrt(8.0), 8, 8};
  for (int origin = 1; origin <= countryCount; ++origin) {
    EXPECT_NEAR(entryBarrier[origin], expected[origin], 1e-12) << "origin " << origin;
  }
}

// The kept powers are Power of the ratio to the last bit, and skill levels
// that change (at a review) are not served the powers of the old ones.
TEST(SkillRatioPowers, GivePowerToTheLastBitForTheSkillLevelsAsked) {
  const ByCountry reviews[] = {{0, 2, 2, 1, 1, 1, 0.5, 0.5},
                               {0, 2.1, 2, 1, 1, 1.3, 0.5, 0.5},
                               {0, 0, -1, 1e-300, 1e300, 1, 0.5, 3.7},
                               {0, 2, 2, 1, 1, 1, 0.5, 0.5}};
  SkillRatioPowers kept;
  const double exponents[] = {1.5, 2, 0.2};
  for (const ByCountry& skill : reviews) {
    for (int year = 0; year < 2; ++year) {  // the second year reads what is kept
      for (int i = 1; i <= countryCount; ++i) {
        for (int j = 1; j <= countryCount; ++j) {
          for (int which = 0; which < 3; ++which) {
            const double expected = Power(skill[i] / skill[j], exponents[which]);
            const double got =
                kept.of(skill).power(i, j, static_cast<SkillRatioPowers::Exponent>(which));
            EXPECT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(expected))
                << skill[i] << " / " << skill[j] << " ^ " << exponents[which];
          }
        }
      }
    }
  }
}

TEST(CollectBarriers, StoredInDestinationOrder) {
  ByCountry barrierAbroad{};
  collectBarriers(barrierAbroad, 1, 2, 0, 4, 5, 6, 7);
  EXPECT_EQ(barrierAbroad, (ByCountry{0, 1, 2, 0, 4, 5, 6, 7}));
}

// An origin (middle2) with wage 1 and skill 1; the other countries differ in
// wage only unless a test says otherwise.
struct ShareWorld {
  int origin = 4;
  ByCountry pastEmigration{};
  ByCountry expectedWage{0, 1, 1, 1, 1, 1, 1, 1};
  ByCountry skillLevel{0, 1, 1, 1, 1, 1, 1, 1};
  ByCountry barrierAbroad{0, 1, 1, 1, 0, 1, 1, 1};
  CountryMatrix destinationShare{};
  PopulationMemory memory;

  void computeShares() {
    computeDestinationShares(destinationShare, origin, pastEmigration, expectedWage,
                             skillLevel, barrierAbroad, memory);
  }
  double share(int destination) const { return destinationShare[origin][destination]; }
};

TEST(ComputeDestinationShares, OnlyHigherWagesAttract) {
  ShareWorld world;
  world.expectedWage = {0, 4, 1, 0.5, 1, 9, 1, 1};
  world.computeShares();
  // weights: the square root of the wage ratio, 2 and 3
  EXPECT_DOUBLE_EQ(world.share(1), 0.4);
  EXPECT_DOUBLE_EQ(world.share(5), 0.6);
  for (int k : {2, 3, 4, 6, 7}) {
    EXPECT_EQ(world.share(k), 0) << "destination " << k;
  }
}

TEST(ComputeDestinationShares, AllZeroWithoutAHigherWage) {
  ShareWorld world;
  world.expectedWage = {0, 1, 0.5, 0.9, 1, 1, 0.1, 0.2};
  world.destinationShare[3][1] = 0.7;  // another origin's row is left alone
  world.computeShares();
  for (int k = 1; k <= countryCount; ++k) {
    EXPECT_EQ(world.share(k), 0) << "destination " << k;
  }
  EXPECT_EQ(world.destinationShare[3][1], 0.7);
}

TEST(ComputeDestinationShares, NetworkAndBarrierOnlyAfterTheFirstFlow) {
  ShareWorld world;
  world.expectedWage = {0, 4, 4, 1, 1, 1, 1, 1};
  world.barrierAbroad[1] = world.barrierAbroad[2] = 1000;
  world.computeShares();
  EXPECT_DOUBLE_EQ(world.share(1), 0.5);  // no emigrants yet: the barrier does not count

  world.pastEmigration[1] = 32;  // network term 32^0.4 = 4
  world.barrierAbroad[1] = 32;   // barrier term 32^-0.2 = 1/2
  world.computeShares();
  EXPECT_DOUBLE_EQ(world.share(1), 2.0 / 3.0);
  EXPECT_DOUBLE_EQ(world.share(2), 1.0 / 3.0);
}

// The barrier exponent, seen as how much a doubled barrier lowers the
// weight of a destination that has received emigrants before.
TEST(ComputeDestinationShares, BarrierWeighsHeavilyOnLowSkilledOriginsFacingDoubleSkills) {
  const struct {
    double originSkill, destinationSkill, exponent;
  } cases[] = {
      {1.0, 1.5, -2.2},   // 2.25 times the human capital
      {1.65, 2.5, -2.2},  // the highest low skill level
      {1.0, 1.4, -0.2},   // 1.96 times
      {1.7, 3.0, -0.2},   // origin not low-skilled
  };
  for (const auto& c : cases) {
    ShareWorld world;
    world.expectedWage = {0, 4, 1, 1, 1, 4, 1, 1};
    world.skillLevel[world.origin] = c.originSkill;
    world.skillLevel[1] = world.skillLevel[5] = c.destinationSkill;
    world.pastEmigration[1] = world.pastEmigration[5] = 1;
    world.barrierAbroad[1] = 2;
    world.computeShares();
    EXPECT_NEAR(world.share(1) / world.share(5), std::pow(2.0, c.exponent), 1e-12)
        << c.originSkill << " facing " << c.destinationSkill;
  }
}

TEST(ClearMigrationMatrix, EveryElementZero) {
  CountryMatrix matrix;
  for (auto& row : matrix) row.fill(3);
  clearMigrationMatrix(matrix);
  for (int o = 1; o <= countryCount; ++o) {
    for (int k = 1; k <= countryCount; ++k) {
      EXPECT_EQ(matrix[o][k], 0);
    }
  }
}

}  // namespace
