// A watcher of a run: shown the whole model state, read-only, at the moments
// of the year at which the reports and the console take their values.
#pragma once

#include <span>

#include "run/modelState.h"

enum class RunMoment {
  worldValuesRead,      // the world lines of input.txt are read
  countryNameRead,      // the name of `country` is read from input.txt
  countryDataRead,      // the section of `country` in input.txt is read
  populationNameRead,   // inpop.txt's section of `country` has reached its values
  startUp,              // the inputs are read and the starting world state is set
  pricesReport,         // the labour markets have cleared: prices.txt has this year's line
  stocksEntry,          // `country` is about to invest: stocks.txt has its block
  planningPass,         // the planner of `country` begins pass planner.pass
  planningPassesDone,   // the planner of `country` has run its passes
  countryPlanned,       // `country` has shared its savings: investR/M/P.txt have its block
  investmentReports,    // investR.txt, investM.txt, investP.txt and stocks.txt have their lines
  welfareReport,        // welfare.txt has its line
  marketReport,         // sup_dmnd.txt has its line
  gdpReport,            // gdp.txt has its line
  fdiReport,            // FDI.txt has its line
  populationYear,       // the population steps begin: migrants.txt has the year's line
  populationReport,     // pop_data.txt has its line (after the demography, before migration)
  reviewGrowthsTaken,   // the review of `country` has its growths: poprates.txt has its name
  reviewRatesMoved,     // the review of `country` has moved its rates: poprates.txt has its year and fertility
  vitalRatesReview,     // poprates.txt has this review's lines (years 5, 10, ..., 100)
  countryEmigration,    // migrants.txt has the "%*#" line of `country`
  emigrationRates,      // migrants.txt has the "%*#" lines of this year
  countryMigrationFlows,  // migrants.txt has the flow line of `country`
  migrationFlows,       // migrants.txt has the flow lines of this year
  immigrantsSettled,    // migrants.txt has the blank line that ends the year
  yearEnd,              // every step of the year has run
};

inline constexpr int runMomentCount = static_cast<int>(RunMoment::yearEnd) + 1;

struct RunObserver {
  // `country` is the country index at the moments that name one and 0 at
  // every other moment. The year is `state.year`.
  virtual void observe(RunMoment moment, const ModelState& state, int country) = 0;

  // Whether observe does anything at `moment`: the run shows an observer
  // only the moments it asks for.
  virtual bool watches(RunMoment) const { return true; }

 protected:
  ~RunObserver() = default;
};

// The observers of a run, in the order they are shown each moment.
using Observers = std::span<RunObserver* const>;
