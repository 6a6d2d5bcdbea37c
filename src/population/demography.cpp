#include "population/demography.h"

#include "model/ageGroups.h"

namespace {

// Yearly death rate of the band that holds single age `age`.
double deathRate(const CountryRecord& country, int age) {
  if (age == 0) return country.mortality0;
  if (age <= 4) return country.mortality1to4;
  if (age <= 14) return country.mortality5to14;
  if (age <= 29) return country.mortality15to29;
  if (age <= 39) return country.mortality30to39;
  if (age <= 49) return country.mortality40to49;
  if (age <= 59) return country.mortality50to59;
  if (age <= 64) return country.mortality60to64;
  if (age <= 69) return country.mortality65to69;
  if (age <= 74) return country.mortality70to74;
  if (age <= 79) return country.mortality75to79;
  return country.mortality80plus;
}

// Women of the single ages first..last, each counted as half of its cohort.
double women(const Cohorts& cohort, int first, int last) {
  double sum = 0;
  for (int age = first; age <= last; ++age) {
    sum = sum + 0.5 * cohort[age];
  }
  return sum;
}

// Chance of dying within a band of `years` years at the yearly rate `rate`.
double bandDeathChance(double years, double rate) {
  return 2 * years * rate / (years * rate + 2);
}

}  // namespace

void advancePopulationYear(CountryRecord& country) {
  Cohorts& cohort = country.cohort;
  for (int age = 0; age <= oldestCohort; ++age) {
    cohort[age] = cohort[age] - cohort[age] * deathRate(country, age);
  }

  // Births come from the survivors of this year's deaths.
  const double births = women(cohort, 15, 19) * country.fertility15to19 +
                        women(cohort, 20, 29) * country.fertility20to29 +
                        women(cohort, 30, 34) * country.fertility30to34 +
                        women(cohort, 35, 39) * country.fertility35to39 +
                        women(cohort, 40, 49) * country.fertility40to49;

  // The open-ended group keeps its survivors and receives those turning 80.
  cohort[oldestCohort] = cohort[oldestCohort] + cohort[oldestCohort - 1];
  for (int age = oldestCohort - 1; age >= 1; --age) {
    cohort[age] = cohort[age - 1];
  }
  cohort[0] = births;

  sumAgeGroups(country);
  country.population =
      ((country.pop65plus + country.pop18to64) + country.pop6to17) + country.pop0to5;
  country.labourForce =
      country.pop65plus * country.elderlyParticipation + country.pop18to64;
}

void smoothIncomePerHead(int year, double gdpPerHead, double& smoothedIncome) {
  if (year < 4) {
    smoothedIncome = ((year - 2) * smoothedIncome + gdpPerHead) / (year - 1);
  } else {
    smoothedIncome = (2 * smoothedIncome + gdpPerHead) / 3;
  }
}

double expectedWorkingYears(const CountryRecord& country) {
  const double q1 = bandDeathChance(12, country.mortality15to29);  // ages 18-29
  const double q2 = bandDeathChance(10, country.mortality30to39);
  const double q3 = bandDeathChance(10, country.mortality40to49);
  const double q4 = bandDeathChance(10, country.mortality50to59);
  const double q5 = bandDeathChance(5, country.mortality60to64);
  return ((((1 - q1) * (1 - q2)) * (1 - q3)) * (1 - q4)) * (1 - q5) * 47;
}
