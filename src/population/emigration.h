// How many young adults leave each middle and poor country in a year, and
// where they go.
#pragma once

#include <array>

#include "model/countryRecord.h"

// Sets all 49 elements of a migration table to 0.
void clearMigrationMatrix(CountryMatrix& matrix);

// 0.15 (1 - x^-0.7): the emigration rate below before its floor at 0.
double unflooredEmigrationRate(double x);

// Emigration rate of a country whose comparison countries' mean expected
// wage is `x` times its own: 0 below 1, otherwise 0.15 (1 - x^-0.7); with
// the rate before that floor.
struct EmigrationRate {
  double unfloored = 0;
  double rate = 0;
};
EmigrationRate computeEmigrationRate(double x);

// The powers of the ratios of two countries' skill levels that the entry
// barriers and the destination shares raise: the skill levels change only
// at a population review, so the same powers serve the years until the
// next. Lives in the run's PopulationMemory; everything kept is for the skill
// levels last asked about and is computed at its first use.
class SkillRatioPowers {
 public:
  enum Exponent { barrier, lowSkillTest, attraction };  // 1.5, 2 and 0.2

  // The powers for `skillLevel`: those kept when it is the one they were
  // kept for, else none yet.
  SkillRatioPowers& of(const ByCountry& skillLevel);
  // Power(skillLevel[i] / skillLevel[j], y) for the exponent `which`, with
  // the skill levels of the last of().
  double power(int i, int j, Exponent which);

 private:
  struct Pair {
    bool logged = false;
    double log = 0;  // of the ratio, when it is positive
    std::array<bool, 3> known{};
    std::array<double, 3> powers{};
  };
  ByCountry skills_{};  // the skill levels the pairs are for
  bool any_ = false;
  std::array<std::array<Pair, countryCount + 1>, countryCount + 1> pairs_{};
};

// Values the population equations of a run compute again and again with the
// same operands, kept for the whole run in its state, which hands it to them.
struct PopulationMemory {
  SkillRatioPowers skillRatioPowers;  // of the skill levels of the last review
};

// The barrier country `countryIndex` raises, as a destination, against
// migrants from each origin: it rises with its crowding (population per unit
// of initial resource reserve) and with how far its skills exceed the
// origin's, and falls as its population ages. The powers of the skill
// ratios are kept in `memory`.
void computeEntryBarriers(ByCountry& entryBarrier, double crowding,
                          double elderlyShare, const ByCountry& skillLevel,
                          int countryIndex, PopulationMemory& memory);

// Stores the barriers b1..b7 of the destinations 1..7 toward one origin.
void collectBarriers(ByCountry& barrierAbroad, double b1, double b2, double b3,
                     double b4, double b5, double b6, double b7);

// Fills row `origin` of `destinationShare`: only destinations with a higher
// expected wage attract emigrants; the wage gap raises a share, a higher
// skill level lowers it slightly, and once emigrants have gone there the
// network of past emigrants raises it and the destination's barrier lowers
// it. All shares are 0 when no destination pays more. `memory` as above.
void computeDestinationShares(CountryMatrix& destinationShare, int origin,
                              const ByCountry& pastEmigration,
                              const ByCountry& expectedWage,
                              const ByCountry& skillLevel,
                              const ByCountry& barrierAbroad, PopulationMemory& memory);
