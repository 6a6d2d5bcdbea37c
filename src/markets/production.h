// Output of the three sectors from the labour hired in the year's labour
// market.
#pragma once

#include "model/countryRecord.h"

// Sets `resourceOutput` from the resource sector's labour, capital, reserve,
// experience and technology.
void produceResource(CountryRecord& country);

// Sets each goods sector's `resourceInput` (the amount whose cost stands to
// the wage bill as the resource exponent to the labour exponent) and its
// `output`, service first, at the country's wage.
void produceGoods(CountryRecord& country, double resourcePrice);
