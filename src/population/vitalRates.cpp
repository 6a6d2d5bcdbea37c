/*
 * Revises a country's fertility and death rates from how far human capital, infant mortality and
 * smoothed income have moved since the last review. The growths are logarithms of current over
 * remembered values, so they are taken before the remembered values are overwritten, and the rates
 * change only after that. Whether the country counts as rich is decided anew each time and selects
 * the fertility rule; mortality instead depends on which side of rich1's starting rates the
 * country lies.
 */
#include "population/vitalRates.h"

#include <cmath>

#include "model/power.h"

double totalFertility(const CountryRecord& country) {
  return 5 * country.fertility15to19 + 10 * country.fertility20to29 +
         5 * country.fertility30to34 + 5 * country.fertility35to39 +
         10 * country.fertility40to49;
}

void updateVitalRates(int year, CountryRecord& country, const RichBenchmarks& rich,
                      const ReviewedForMigration& migration, const ReviewProgress& progress) {
  const double richLaggardIncome = rich.richLaggardIncome;
  const double richStartHumanCapital = rich.richStartHumanCapital;
  const double richStartInfantMortality = rich.richStartInfantMortality;
  const double richStartChildMortality = rich.richStartChildMortality;
  double& originFertility20to29 = migration.originFertility20to29;
  double& originFertility30to34 = migration.originFertility30to34;
  double& skillLevel = migration.skillLevel;
  const double t = year;
  const double humanCapital = country.service.humanCapital;
  const double fertilityBefore = totalFertility(country);

  // A natural logarithm of the ratio: a rise from 2.0 to 2.2 gives about 0.095, no change gives 0.
  const double humanCapitalGrowth =
      naturalLog(humanCapital / country.reviewHumanCapital);
  const double infantMortalityGrowth =
      naturalLog(country.mortality0 / country.reviewInfantMortality);
  // The first review has no earlier smoothed income to compare with.
  const double incomeGrowth =
      year == 5 ? 0 : naturalLog(country.smoothedIncome / country.reviewIncome);

  country.reviewHumanCapital = humanCapital;
  // Stored before this review lowers the rate, so the next growth includes the cut made below.
  country.reviewInfantMortality = country.mortality0;
  country.reviewIncome = country.smoothedIncome;

  country.isRich = (country.smoothedIncome >= richLaggardIncome &&
                    humanCapital >= 0.9 * richStartHumanCapital) ||
                   fertilityBefore < 2;

  progress.growthsTaken();

  double* const fertility[] = {&country.fertility15to19, &country.fertility20to29,
                               &country.fertility30to34, &country.fertility35to39,
                               &country.fertility40to49};
  // The rich countries' decline factor, the same for every age group: taken
  // where the first group's update would take it.
  const double richDecline = country.isRich ? std::exp(-0.31225 / t) : 0;
  // The rich decline fades with time: the factor is about 0.939 in year 5 and 0.997 in year 100.
  for (double* f : fertility) {
    // With human capital unchanged, infant mortality down 10% (growth -0.105) multiplies each rate
    // by about 0.958.
    if (!country.isRich) {
      *f = ((-0.02947 * humanCapitalGrowth) + (0.39961 * infantMortalityGrowth) + 1) * *f;
    } else {
      *f = richDecline * *f;
      // Tests the total from before the loop, so all five groups take the same branch although
      // their rates are changing.
      if (fertilityBefore > 2) {
        *f = ((-0.02947 * humanCapitalGrowth) + 1) * *f;
      }
    }
  }
  originFertility20to29 = country.fertility20to29;
  originFertility30to34 = country.fertility30to34;

  // A country above rich1's starting infant mortality is not pushed below
  // it; one at or below it keeps falling.
  if (richStartInfantMortality < country.mortality0) {
    // With no growth at all the rate still falls by about 6.7% per review, through exp(-0.0699).
    country.mortality0 =
        ((-0.15984 * humanCapitalGrowth) + (-0.43486 * incomeGrowth) + 1) *
        country.mortality0 * std::exp(-0.0699);
    if (country.mortality0 < richStartInfantMortality) {
      country.mortality0 = richStartInfantMortality;
    }
  } else {
    country.mortality0 = std::exp(-0.95125 / t) * country.mortality0;
  }

  if (richStartChildMortality < country.mortality1to4) {
    country.mortality1to4 =
        ((-1.07419 * humanCapitalGrowth) + (-0.92335 * incomeGrowth) + 1) *
        country.mortality1to4 * std::exp(-0.0613);
    // The floor is about 0.805 of rich1's starting rate, below the level that selects this branch,
    // so a country can cross that level here and take the other branch at its next review.
    const double childFloor = std::exp(-0.21705) * richStartChildMortality;
    if (country.mortality1to4 < childFloor) {
      country.mortality1to4 = childFloor;
    }
  } else {
    country.mortality1to4 = std::exp(-1.08525 / t) * country.mortality1to4;
  }

  // The older bands have no floor and ignore human capital. From 75 to 79 income no longer counts
  // either, and the rate from 80 on is left as it is.
  country.mortality60to64 =
      ((-0.16612 * incomeGrowth) + 1) * country.mortality60to64 * std::exp(-0.04905);
  country.mortality65to69 =
      ((-0.09656 * incomeGrowth) + 1) * country.mortality65to69 * std::exp(-0.0626);
  country.mortality70to74 =
      ((-0.09409 * incomeGrowth) + 1) * country.mortality70to74 * std::exp(-0.0517);
  country.mortality75to79 = std::exp(-0.04525) * country.mortality75to79;

  progress.ratesMoved();

  skillLevel = Power(humanCapital, 0.5);
}
