// Values that the planning calls and the foreign investment of a run
// compute again and again with the same operands (other countries, later
// years), kept for the whole run.
#pragma once

#include <array>

#include "model/recentResults.h"

// For each year p of the foreign annuity's horizon the factor
// 0.92^(p-1) (1 - delta)^(p-1) at one depreciation rate delta; [p], p = 1..12.
using ForeignDecay = std::array<double, 13>;

// A foreign annuity at one (interest rate r, depreciation rate), with the
// discount factors (1 + r)^-p it was summed with: [p], p = 1..terms.
struct ForeignAnnuity {
  double value = 0;
  int terms = 0;
  std::array<double, 13> discounts{};
};

// Lives in the run's state, which hands it to the planner and the foreign
// investment.
struct InvestmentMemory {
  // The capital annuity by (depreciation rate, interest rate): the rate is
  // the world's and the interest rates take few values.
  RecentResults<double, 2, 8> capitalAnnuities{};
  // The powers of 1 - depreciation rate, which the annuity and the research
  // values raise to whole numbers of years (the rate is the world's: one
  // base for the run).
  PowerLadder depreciationPowers{};
  // The foreign annuity's decay factors by depreciation rate, and the
  // annuities by (interest rate, depreciation rate), which the outflows and
  // the placement of every year share; the planning calls that follow the
  // outflows in the year take the first terms of their capital annuity's
  // discount from them.
  RecentResults<ForeignDecay> foreignDecay{};
  RecentResults<ForeignAnnuity, 2, 6> foreignAnnuities{};

  // The ladder of `base` = 1 - depreciation rate, started afresh when the
  // base is not the one kept.
  PowerLadder& depreciationLadder(double base) {
    if (!sameBits(depreciationPowers.base(), base)) {
      depreciationPowers = PowerLadder(base);
    }
    return depreciationPowers;
  }
};
