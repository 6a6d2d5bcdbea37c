// Values the market equations of a run compute again and again with the
// same operands (later steps, later years), kept for the whole run.
#pragma once

#include <array>

#include "markets/optimalSupply.h"
#include "markets/resourceDiscovery.h"
#include "model/countryRecord.h"

// Lives in the run's state, which hands the labour market, production and
// the price adjustment their part of it. Every power is matched to its stock
// and exponent bit for bit, so a memory of another record would only miss.
struct MarketsMemory {
  // Each country's powers of its capital stocks and experience, by country
  // index (element 0 unused).
  std::array<FactorPowers, countryCount + 1> factorPowers{};
  // Each country's exploration factors, which its planning call computes and
  // its discovery of the year reads again, by country index.
  std::array<ExplorationFactors, countryCount + 1> exploration{};
};
