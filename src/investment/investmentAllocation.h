// The yearly sharing of a country's savings among its seven domestic
// investment kinds: education, service, industry and resource capital,
// exploration, research and abatement.
#pragma once

#include "investment/investmentMemory.h"
#include "investment/planningWorld.h"
#include "markets/resourceDiscovery.h"
#include "model/countryRecord.h"
#include "model/callback.h"

// What the planner tells as it goes: the pass about to run (0 .. 6) with
// its research trial amount, then that the passes are done.
struct PlanningProgress {
  Callback<int, double> passBegun;
  Callback<> passesDone;
};

// Shares `savings` in proportion to the kinds' returns over seven passes in
// which the trial amounts move halfway to the amounts allocated; then cuts
// back exploration, abatement and research where their last slices do not
// pay and gives the money cut to the other kinds in proportion to their
// returns (or, when none has an amount, back to consumption). Sets the seven
// amounts and `averageReturn` and may change `savings` and `consumption`.
// `progress` is told of each pass before it runs and of the end of the
// passes, before the cut-backs.
// Values the run's earlier calls computed with the same operands are read
// from `memory`, the run's, and the ones this call computes are added to it;
// the exploration factors go to `exploration`, the country's, for its
// discovery of the year.
void allocateInvestment(int year, CountryRecord& country, const PlanningProgress& progress,
                        const PlanningWorld& world, InvestmentMemory& memory,
                        ExplorationFactors& exploration);
