// Emissions of a country from its industry output and its consumption, the
// share that abatement removes, and the yearly settlement of pollution.
#pragma once

#include "model/countryRecord.h"
#include "model/recentResults.h"

// Gross emissions: industry output / 3.902 plus consumption emissions whose
// intensity rises with income (low class up to `middleIncome`, high class
// from `richLaggardIncome` on, linear in between).
double pollutionEmissions(double industryOutput, double consumption,
                          double population, double smoothedIncome,
                          double richLaggardIncome, double middleIncome);
// The same with the logarithm of consumption per head from, and kept in,
// `consumptionBase`.
double pollutionEmissions(double industryOutput, double consumption,
                          double population, double smoothedIncome,
                          double richLaggardIncome, double middleIncome,
                          RecentBases<1>& consumptionBase);

// Share of emissions removed when abatement spending is `z` times the
// emissions: 0 at z = 0, saturating at 0.99.
double abatedShare(double z);

// Fixes this year's `pollution` of `country` (the emissions of its industry
// output and consumption less what its `abatementSpending` removes), the
// `abatedPollution` and its element of the world pollution array; returns
// the pollution.
double settlePollution(CountryRecord& country, double& pollutionByCountryElement,
                       double richLaggardIncome, double middleIncome);
