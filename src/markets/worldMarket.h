// The world market of the three goods: the year's world supply and demand,
// and the prices for the next year.
#pragma once

#include <array>

#include "markets/marketsMemory.h"
#include "markets/optimalSupply.h"
#include "model/countryRecord.h"
#include "model/worldBalances.h"
#include "model/worldPrices.h"

// One country's demand for one consumer good: its nominal GDP split between
// the two goods by the ratio (y s1 + c1) / (y s2 + c2) of real income per
// head y, in units of the good at `price`.
double goodsDemand(double realGdp, double population, double nominalGdp,
                   double c1, double s1, double c2, double s2, double price);

// Overwrites the world balances with the sums over the seven
// countries: supply is output, demand of the consumer goods half of each
// country's nominal GDP, demand of the resource good the goods sectors'
// resource input.
void aggregateWorldMarket(WorldBalances& balances, const WorldPrices& prices,
                          const Countries& countries);

// Moves the two goods prices by a quarter of their relative excess demand
// (tenfold when a supply is 0), then sets the resource price by a six-pass
// search in which each country's resource supply and resource demand are
// recomputed at trial prices with its wage extrapolated one year ahead,
// the powers of each country's stocks kept in `memory`.
void adjustWorldPrices(int year, const Countries& countries, const WorldBalances& balances,
                       WorldPrices& prices, MarketsMemory& memory);
