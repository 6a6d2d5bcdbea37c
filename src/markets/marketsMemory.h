// Values the market equations of a run compute again and again with the
// same operands (later steps, later years), kept for the whole run.
#pragma once

#include <array>
#include <cstdint>

#include "markets/optimalSupply.h"
#include "model/countryRecord.h"
#include "model/runMemory.h"

// Lives in the run's state; the labour market, production and the price
// adjustment consult it through marketsMemory().
struct MarketsMemory {
  // Each country's powers of its capital stocks and experience, by country
  // index; element 0 serves a record that is none of the run's.
  std::array<FactorPowers, countryCount + 1> factorPowers{};
  // The run's records, whose powers these are (none outside a run).
  const Countries* countries = nullptr;

  // The powers of `country`: its own slot when it is one of `countries`.
  // A record in the wrong slot would only miss: every power is matched to
  // its stock and exponent bit for bit.
  FactorPowers& of(const CountryRecord& country) {
    if (countries != nullptr) {
      const auto at = reinterpret_cast<std::uintptr_t>(&country);
      const auto first = reinterpret_cast<std::uintptr_t>(countries->data());
      if (at >= first && at < first + sizeof(Countries)) {
        return factorPowers[(at - first) / sizeof(CountryRecord)];
      }
    }
    return factorPowers[0];
  }
};

// The memory of the run in progress on this thread.
inline MarketsMemory& marketsMemory() { return RunMemory<MarketsMemory>::current(); }
