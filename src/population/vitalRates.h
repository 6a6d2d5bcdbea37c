// The five-year review of a country's fertility and mortality.
#pragma once

#include "model/countryRecord.h"
#include "model/callback.h"

// Children a woman has over her life at the current rates: each band's rate
// times its width in years.
double totalFertility(const CountryRecord& country);

// What a review compares a country with: the income from which it counts
// as rich, and rich1's human capital, infant and child mortality as read
// from the input.
struct RichBenchmarks {
  double richLaggardIncome = 0;
  double richStartHumanCapital = 0;
  double richStartInfantMortality = 0;
  double richStartChildMortality = 0;
};

// Where a review leaves the values the year's migration reads of the
// country.
struct ReviewedForMigration {
  double& originFertility20to29;
  double& originFertility30to34;
  double& skillLevel;
};

struct ReviewProgress {
  Callback<> growthsTaken;
  Callback<> ratesMoved;
};

// Moves the five fertility rates and the death rates of infants, young
// children and the old by the growth of human capital, smoothed income and
// infant mortality since the previous review, and remembers the current
// values for the next one. Countries near the rich countries' income and
// skills, or with fewer than two children per woman, follow the
// post-transition fertility rules. Leaves for migration the new fertility
// of the ages 20-29 and 30-34 and the square root of human capital.
// `progress` is told when the growths are taken and when the rates have
// moved (before the square root).
void updateVitalRates(int year, CountryRecord& country, const RichBenchmarks& rich,
                      const ReviewedForMigration& migration, const ReviewProgress& progress);
