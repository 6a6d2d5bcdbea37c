// Values that the planning calls of a run compute again and again with the
// same operands (other countries, later years), kept for the whole run.
#pragma once

#include <bit>
#include <cstdint>

#include "model/recentResults.h"

// Lives in the run's state and is handed to each planning call. Each value
// is computed where a call first needs it and only read by later calls, so
// a stop still comes at the same operation, year, routine and country.
struct PlanningMemory {
  // The capital annuity by (depreciation rate, interest rate): the rate is
  // the world's and the interest rates take few values.
  RecentResults<double, 2, 8> capitalAnnuities{};
  // The powers of 1 - depreciation rate, which the annuity and the research
  // values raise to whole numbers of years (the rate is the world's: one
  // base for the run).
  PowerLadder depreciationPowers{};

  // The ladder of `base` = 1 - depreciation rate, started afresh when the
  // base is not the one kept.
  PowerLadder& depreciationLadder(double base) {
    if (std::bit_cast<std::uint64_t>(depreciationPowers.base()) !=
        std::bit_cast<std::uint64_t>(base)) {
      depreciationPowers = PowerLadder(base);
    }
    return depreciationPowers;
  }
};
