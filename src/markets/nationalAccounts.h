// GDP at current and at base prices, and the three sectoral capital stocks
// with the rent rate of capital.
#pragma once

#include "model/countryRecord.h"
#include "model/worldPrices.h"

// Values the year's production: `nominalGdp` at the world prices, `realGdp`
// at the base prices (a net resource importer shares its import bill between
// the goods sectors by their resource use and deflates each by its own price
// ratio) and `realToNominal`. In year 1 it also sets `rentRate` from the
// opening capital.
void computeNationalAccounts(int year, CountryRecord& country, const WorldPrices& prices,
                             const WorldPrices& basePrices);

// Wears the three capital stocks down by `depreciationRate` and smooths
// `resourceExperience` (never below 1). `totalCapital` is left for
// accumulateCapital to renew.
void depreciateCapital(CountryRecord& country, double depreciationRate);

// Sets `capitalCost` from the real factor prices, adds the year's sector
// investments at that cost, renews `totalCapital`, dilutes the foreign
// shares by the domestic investment and sets `rentRate` to the year's
// capital income per unit of the new total capital.
void accumulateCapital(CountryRecord& country, const WorldPrices& prices);
