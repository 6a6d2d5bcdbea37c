// Output of the three sectors from the labour hired in the year's labour
// market.
#pragma once

#include "model/countryRecord.h"

// Sets `resourceOutput` from the resource sector's labour, capital, reserve,
// experience and technology.
void produceResource(CountryRecord& country);

// Sets the goods sector's `resourceInput` (the amount whose cost stands to
// the wage bill as the resource exponent to the labour exponent) and its
// `output`.
void produceSector(SectorRecord& sector, double wageRate, double resourcePrice);
