/*
 * Works out how strongly people leave a country and how they divide over the destinations.
 * Barriers and shares both raise ratios of skill levels to fixed powers, and both fetch them from
 * the SkillRatioPowers in the run's PopulationMemory, which starts afresh as soon as the skill
 * levels passed in differ. Shares are built as one weight per destination and then divided by
 * their sum, so a row adds up to 1 or is all 0.
 */
#include "population/emigration.h"

#include <cmath>

#include "model/power.h"
#include "model/recentResults.h"

void clearMigrationMatrix(CountryMatrix& matrix) {
  for (int origin = 1; origin <= countryCount; ++origin) {
    for (int destination = 1; destination <= countryCount; ++destination) {
      matrix[origin][destination] = 0;
    }
  }
}

double unflooredEmigrationRate(double x) { return 0.15 * (1 - Power(x, -0.7)); }

EmigrationRate computeEmigrationRate(double x) {
  const double rate = unflooredEmigrationRate(x);
  // Keeps both figures. For x = 2 each is about 0.058; for x = 0.5 the first is about -0.094 and
  // the second 0.
  return {rate, x < 1 ? 0 : rate};
}

namespace {

constexpr double ratioExponents[] = {1.5, 2, 0.2};  // by SkillRatioPowers::Exponent

}  // namespace

SkillRatioPowers& SkillRatioPowers::of(const ByCountry& skillLevel) {
  // A change in one country's skill level discards the powers of all pairs. The object itself is
  // returned, so a later call with other levels also changes what earlier references answer.
  if (!any_ || !sameBits(skills_, skillLevel)) {
    skills_ = skillLevel;
    pairs_ = {};
    any_ = true;
  }
  return *this;
}

double SkillRatioPowers::power(int i, int j, Exponent which) {
  Pair& pair = pairs_[i][j];
  if (!pair.known[which]) {
    // Power(ratio, y) with the ratio's logarithm taken once.
    const double ratio = skills_[i] / skills_[j];
    const double y = ratioExponents[which];
    if (ratio > 0) {
      // The three exponents share one logarithm per ordered pair; (i, j) and (j, i) are kept
      // apart.
      if (!pair.logged) {
        pair.log = std::log(ratio);
        pair.logged = true;
      }
      pair.powers[which] = std::exp(y * pair.log);
    } else {
      pair.powers[which] = 0.0;
    }
    pair.known[which] = true;
  }
  return pair.powers[which];
}

void computeEntryBarriers(ByCountry& entryBarrier, double crowding,
                          double elderlyShare, const ByCountry& skillLevel,
                          int countryIndex, PopulationMemory& memory) {
  SkillRatioPowers& ratioPowers = memory.skillRatioPowers.of(skillLevel);
  // The same for every origin (the loop always runs, so this is its first use).
  const double homeFactor = Power(crowding, 0.2) * (1 - Power(elderlyShare, 0.25));
  for (int origin = 1; origin <= countryCount; ++origin) {
    // The ratio is the destination's skill over the origin's: 2 against 1 multiplies homeFactor by
    // about 2.83, equal skills by 1.
    entryBarrier[origin] = homeFactor * ratioPowers.power(countryIndex, origin,
                                                          SkillRatioPowers::barrier);
  }
}

void collectBarriers(ByCountry& barrierAbroad, double b1, double b2, double b3,
                     double b4, double b5, double b6, double b7) {
  barrierAbroad[1] = b1;
  barrierAbroad[2] = b2;
  barrierAbroad[3] = b3;
  barrierAbroad[4] = b4;
  barrierAbroad[5] = b5;
  barrierAbroad[6] = b6;
  barrierAbroad[7] = b7;
}

void computeDestinationShares(CountryMatrix& destinationShare, int origin,
                              const ByCountry& pastEmigration,
                              const ByCountry& expectedWage,
                              const ByCountry& skillLevel,
                              const ByCountry& barrierAbroad, PopulationMemory& memory) {
  SkillRatioPowers& ratioPowers = memory.skillRatioPowers.of(skillLevel);
  ByCountry weight{};
  for (int k = 1; k <= countryCount; ++k) {
    const double wageRatio = expectedWage[k] / expectedWage[origin];
    // Written as a negation so that a ratio that is not a number also gets weight 0.
    if (!(wageRatio > 1)) {
      weight[k] = 0;  // also the origin itself, whose ratio is 1
      continue;
    }
    // A low-skilled origin (human capital at most 1.65 squared) facing a
    // destination with at least twice its human capital feels the barrier
    // eleven times as heavily.
    const double barrierExponent =
        ratioPowers.power(k, origin, SkillRatioPowers::lowSkillTest) >= 2 &&
                skillLevel[origin] <= 1.65
            ? -2.2
            : -0.2;
    const double attraction =
        Power(wageRatio, 0.5) *
        ratioPowers.power(origin, k, SkillRatioPowers::attraction);
    // Without past emigrants the network factor would be 0 and the destination could never receive
    // its first ones, so both it and the barrier are left out.
    if (pastEmigration[k] == 0) {
      weight[k] = attraction;
    } else {
      weight[k] = (attraction * Power(pastEmigration[k], 0.4)) *
                  Power(barrierAbroad[k], barrierExponent);
    }
  }
  double sum = 0;
  for (int k = 1; k <= countryCount; ++k) {
    sum = sum + weight[k];
  }
  for (int k = 1; k <= countryCount; ++k) {
    // Weights 1 and 3 become shares 0.25 and 0.75.
    destinationShare[origin][k] = sum != 0 ? weight[k] / sum : 0;
  }
}
