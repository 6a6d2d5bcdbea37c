// Resource exploration: spending turns into discoveries that reach the
// resource reserve five years later, with returns that fall as the
// cumulative discoveries approach the initial reserve.
#pragma once

#include "model/countryRecord.h"
#include "model/recentResults.h"

// The parts of a country's exploration unit cost and discovery depletion
// that its planning call and its discovery of the same year compute from the
// same operands: (realRent / 0.7)^0.7 x (realWage / 0.3)^0.3, the human
// capital^0.3 and the depletion. Each is kept by all its operands, bit for
// bit, and is the very double computed at its first use. One a country, in
// the run's MarketsMemory.
struct ExplorationFactors {
  RecentResults<double, 2, 1> factorPrices{};      // by (realRent, realWage)
  RecentResults<double, 1, 1> humanCapitalPower{};  // by the human capital
  RecentResults<double, 2, 1> depletion{};         // by (cumulative discoveries, initial reserve)
};

// Adds the discovery that matures this year to the reserve, shifts the
// discovery pipeline, and puts this year's discovery from
// `explorationSpending` at its end; the factors its planning call computed
// come from `kept`.
void exploreResources(CountryRecord& country, ExplorationFactors& kept);
void exploreResources(CountryRecord& country);

// Spending that finds the first unit of reserve, made from capital and
// labour with cost shares 0.7 and 0.3: (realRent / 0.7)^0.7 x
// (realWage / 0.3)^0.3 / (0.25 x reserve x technology x humanCapital^0.3).
double explorationUnitCost(double realRent, double realWage, double reserve,
                           double resourceTechnology, double resourceHumanCapital);
// The same with the factors from, and kept in, `kept`, the logarithm of the
// human capital from `humanCapitalBase`.
double explorationUnitCost(double realRent, double realWage, double reserve,
                           double resourceTechnology, double resourceHumanCapital,
                           ExplorationFactors& kept, RecentBases<1>& humanCapitalBase);

// Reserve found with exploration effort `effort` (spending / unit cost):
// proportional up to 1, then rising with exponent 0.6; `depletion` falls
// from 1 as the cumulative discoveries approach the initial reserve.
double discoveryFromEffort(double effort, double depletion);

// 0.1^(cumulativeDiscoveries / initialResourceReserve): 1 before the first
// discovery, 0.1 once the discoveries equal the initial reserve.
double discoveryDepletion(double cumulativeDiscoveries, double initialResourceReserve);
double discoveryDepletion(double cumulativeDiscoveries, double initialResourceReserve,
                          ExplorationFactors& kept);
