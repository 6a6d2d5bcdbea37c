// Output of the three sectors from the labour hired in the year's labour
// market.
#pragma once

#include "markets/optimalSupply.h"
#include "model/countryRecord.h"

// Sets `resourceOutput` from the resource sector's labour, capital, reserve,
// experience and technology; `kept` holds the country's powers of its
// capital and experience.
void produceResource(CountryRecord& country, FactorPowers& kept);

// Sets each goods sector's `resourceInput` (the amount whose cost stands to
// the wage bill as the resource exponent to the labour exponent) and its
// `output`, service first, at the country's wage; `kept` as above.
void produceGoods(CountryRecord& country, double resourcePrice, FactorPowers& kept);
