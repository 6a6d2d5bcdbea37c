// The run's own report writer computes some of the values it writes (a
// ratio, a sum, the total fertility); where one of them traps, the run must
// stop there whether its reports are kept or go nowhere.

#include <gtest/gtest.h>

#include <memory>

#include "run/modelState.h"
#include "run/reportWriter.h"
#include "run/runFiles.h"
#include "run/worldRun.h"
#include "support/arithmeticStop.h"

namespace {

struct Case {
  const char* what;
  RunMoment moment;
  void (*set)(ModelState&);  // makes the writer's own arithmetic fault
  int stop;
};

const Case cases[] = {
    {"savings / real GDP as 0 / 0", RunMoment::countryPlanned,
     [](ModelState& s) { s.countries[3].savings = 0, s.countries[3].realGdp = 0; }, divisionByZero},
    {"savings / real GDP overflowing", RunMoment::countryPlanned,
     [](ModelState& s) { s.countries[3].savings = 1e300, s.countries[3].realGdp = 1e-300; },
     floatingOverflow},
    {"real GDP / population by 0", RunMoment::gdpReport,
     [](ModelState& s) { s.countries[3].realGdp = 1, s.countries[3].population = 0; }, divisionByZero},
    {"a migration flow's two parts overflowing", RunMoment::countryMigrationFlows,
     [](ModelState& s) { s.flow20to29[3][5] = 1.5e308, s.flow30to34[3][5] = 1.5e308; },
     floatingOverflow},
    {"the total fertility overflowing", RunMoment::reviewRatesMoved,
     [](ModelState& s) { s.countries[3].fertility15to19 = 1e308; }, floatingOverflow},
};

TEST(ReportWriter, StopsOnItsOwnArithmeticWhetherTheReportsAreKeptOrNot) {
  for (const Case& c : cases) {
    for (bool kept : {true, false}) {
      const auto state = std::make_unique<ModelState>();
      for (CountryRecord& country : state->countries) country.population = 1;
      state->year = 5;
      c.set(*state);
      const auto files = std::make_unique<RunFiles>();
      files->console.silent = !kept;
      if (kept) {
        openRunFiles(*files, WorldTexts{}, makeScratchDirectory());
      } else {
        openDiscardingRunFiles(*files, WorldTexts{});
      }
      ReportWriter writer(*files);
      EXPECT_EQ(arithmeticStopNumber([&] { writer.observe(c.moment, *state, 3); }), c.stop)
          << c.what << (kept ? ", reports kept" : ", reports dropped");
    }
  }
}

}  // namespace
