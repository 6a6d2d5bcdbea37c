// How a country splits its real GDP into consumption, education spending
// and savings.
#pragma once

#include "model/countryRecord.h"

// Coefficients of the consumption-share regression.
constexpr double consumptionBase = 0.34;       // constant term
constexpr double incomeCoefficient = -0.071;   // times ln(income per head / rich leader's)
constexpr double childCoefficient = 0.7;       // times the share of ages 0-14
constexpr double elderlyCoefficient = 2.1;     // times the share of ages 65+

// Sets `consumption`, `savings` (never negative) and `fdiConsumptionShare`
// (0.5 in the years 1-9, the consumption share from year 10) from the
// consumption share, which it returns. The share falls with income relative
// to `richLeaderIncome` (capped at 1) and rises with the shares of children
// and elderly; with education spending it takes at most the whole GDP.
double setConsumptionAndSavings(int year, CountryRecord& country, double richLeaderIncome);
