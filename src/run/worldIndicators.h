// World values the yearly cycle computes itself: the base prices at which
// real GDP is valued, the income levels of the country groups with the
// constants derived from them, and the relative wage of an emigration
// country.
#pragma once

#include "run/modelState.h"

// Years 2 to 5: each base price becomes the mean of the start-of-year world
// prices from year 2 up to the current year.
void updateBasePrices(ModelState& state);

// Years 1 to 4, from `incomeIndex`: the rich leader's and laggard's income,
// the middle mean, the poor leader's income, and from them
// `welfareIncomeBase`, `richMaxGdp` and `diffusionCoefficient`.
void updateGroupIncomes(ModelState& state);

// Country k (3..7): the mean expected wage of the countries it compares
// itself with (a middle country: the rich and the other middle countries; a
// poor country: all six others) over its own expected wage.
double relativeWage(const ModelState& state, int k);
