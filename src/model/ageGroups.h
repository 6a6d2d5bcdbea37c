// Sums of the single-year cohorts of a country, shared by the population
// reader and the yearly demography.
#pragma once

#include "model/countryRecord.h"

// Persons of the single ages first..last, added from the youngest.
double cohortSum(const Cohorts& cohort, int first, int last);

// Sets `pop0to5`, `pop6to17`, `pop18to64` and `pop65plus` from the cohorts.
void sumAgeGroups(CountryRecord& country);
