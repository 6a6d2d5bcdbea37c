// The yearly step of a country's population by single years of age, and the
// two small figures other parts of the model take from the demography.
#pragma once

#include "model/countryRecord.h"

// Carries the population forward by one year: deaths at every age, the
// year's births, ageing by one year, then the four age groups, the total
// population and the labour force recomputed from the single ages.
void advancePopulationYear(CountryRecord& country);

// Smooths GDP per head into `smoothedIncome`: the running mean of the values
// since year 2 while the year is below 4, then (2 x old + new) / 3. Called
// from year 2 on.
void smoothIncomePerHead(int year, double gdpPerHead, double& smoothedIncome);

// Years an 18-year-old can expect to work before 65: the 47 years times the
// chance of surviving them at the country's death rates.
double expectedWorkingYears(const CountryRecord& country);
