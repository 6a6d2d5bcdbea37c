// A watcher of a run: shown the whole model state, read-only, at the moments
// of the year at which the reports take their values.
#pragma once

#include <span>

#include "run/modelState.h"

enum class RunMoment {
  startUp,              // the inputs are read and the starting world state is set
  pricesReport,         // prices.txt has this year's line
  stocksEntry,          // stocks.txt has the block of `country`, which is about to invest
  investmentReports,    // investR.txt, investM.txt, investP.txt and stocks.txt have their lines
  welfareReport,        // welfare.txt has its line
  gdpReport,            // sup_dmnd.txt and gdp.txt have their lines
  fdiReport,            // FDI.txt has its line
  populationReport,     // pop_data.txt has its line (after the demography, before migration)
  vitalRatesReview,     // poprates.txt has this review's lines (years 5, 10, ..., 100)
  emigrationRates,      // migrants.txt has the "%*#" lines of this year
  migrationFlows,       // migrants.txt has the flow lines of this year
  yearEnd,              // every step of the year has run
};

struct RunObserver {
  // `country` is the country index for stocksEntry and 0 at every other
  // moment. The year is `state.year`.
  virtual void observe(RunMoment moment, const ModelState& state, int country) = 0;

 protected:
  ~RunObserver() = default;
};

// The observers of a run, in the order they are shown each moment.
using Observers = std::span<RunObserver* const>;
