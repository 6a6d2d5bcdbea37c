/*
 * Adds up runs of single-year cohorts; the four groups set here neither overlap nor leave a gap,
 * so together they hold ages 0..80.
 */
#include "model/ageGroups.h"

double cohortSum(const Cohorts& cohort, int first, int last) {
  double sum = 0;
  for (int age = first; age <= last; ++age) {
    sum = sum + cohort[age];
  }
  return sum;
}

void sumAgeGroups(CountryRecord& country) {
  country.pop0to5 = cohortSum(country.cohort, 0, 5);
  country.pop6to17 = cohortSum(country.cohort, 6, 17);
  country.pop18to64 = cohortSum(country.cohort, 18, 64);
  country.pop65plus = cohortSum(country.cohort, 65, oldestCohort);
}
