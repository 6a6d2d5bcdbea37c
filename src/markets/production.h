// Output of the three sectors from the labour hired in the year's labour
// market.
#pragma once

#include "markets/optimalSupply.h"
#include "model/countryRecord.h"

// Sets `resourceOutput` from the resource sector's labour, capital, reserve,
// experience and technology.
// The powers of the capital and the experience come from, and are kept in,
// `kept`.
void produceResource(CountryRecord& country, FactorPowers& kept);

// Sets the goods sector's `resourceInput` (the amount whose cost stands to
// the wage bill as the resource exponent to the labour exponent) and its
// `output`.
// `capitalPower` keeps the power of the sector's capital.
void produceSector(SectorRecord& sector, double wageRate, double resourcePrice,
                   RecentPowers<1>& capitalPower);
