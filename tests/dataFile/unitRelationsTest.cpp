// The units the dictionary states, checked on the example world's values:
// the wage is per worker (wage times workers is labour's share of output
// value in every sector) and the capital cost is at base prices (last
// year's factor prices deflated by last year's real-to-nominal ratio).

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "data/variableCollector.h"
#include "model/worldTexts.h"
#include "run/runWorld.h"
#include "run/worldRun.h"

namespace {

const std::string exampleDirectory = WORLDSIM_SOURCE_DIR "/examples/baseline";

// The first number of line `line` (1-based) of the example's input.txt.
double firstNumberOfLine(int line) {
  std::istringstream lines(readWholeFile(exampleDirectory + "/input.txt"));
  std::string text;
  // Each pass overwrites the text, so the loop leaves line number `line` in it. std::stod then
  // takes the number at its start, ignores what follows it and throws if there is none.
  for (int at = 1; at <= line; ++at) std::getline(lines, text);
  return std::stod(text);
}

class ExampleValues : public ::testing::Test {
 protected:
  // One run serves both tests: it is collected here, before the first of them, and the tests only
  // read it.
  static void SetUpTestSuite() {
    collector_ = new VariableCollector();
    WorldTexts world;
    world.input = readWholeFile(exampleDirectory + "/input.txt");
    world.inpop = readWholeFile(exampleDirectory + "/inpop.txt");
    RunObserver* const observers[] = {collector_};
    const RunOutcome outcome = runWorld(world, RunOutput{}, observers);
    ASSERT_TRUE(outcome.completed()) << stopLine(*outcome.stop);
  }
  static void TearDownTestSuite() { delete collector_; }

  static double value(const char* name, int country, int year) {
    // A value that was not collected fails here by name, and the NAN returned makes the caller's
    // comparison fail too instead of passing on a made-up number.
    const std::optional<double> kept = collector_->value(name, country, year);
    EXPECT_TRUE(kept.has_value()) << name << " " << country << " " << year;
    return kept.value_or(NAN);
  }

  static VariableCollector* collector_;
};

VariableCollector* ExampleValues::collector_ = nullptr;

TEST_F(ExampleValues, WageTimesWorkersIsLabourShareOfOutputValue) {
  struct Sector {
    const char *labour, *output, *price;
    double labourExponent;
  };
  const Sector sectors[] = {
      {"industry.labour", "industry.output", "industryPrice", firstNumberOfLine(2)},
      {"service.labour", "service.output", "servicePrice", firstNumberOfLine(3)},
      {"resourceLabour", "resourceOutput", "resourcePrice", firstNumberOfLine(4)},
  };
  for (int year = 1; year <= finalYear; ++year) {
    for (int k = 1; k <= countryCount; ++k) {
      for (const Sector& sector : sectors) {
        const double paid = value("wageRate", k, year) * value(sector.labour, k, year);
        // Prices are read for country 0, the world, while labour, output and wage are the
        // country's own.
        const double share =
            sector.labourExponent * value(sector.price, 0, year) * value(sector.output, k, year);
        // The ratio is compared with 1, which makes the tolerance relative and lets one bound fit
        // sectors and countries of very different size.
        EXPECT_NEAR(paid / share, 1, 1e-12) << sector.labour << ", country " << k << ", year " << year;
      }
    }
  }
}

TEST_F(ExampleValues, CapitalCostIsLastYearsCostAtRealFactorPrices) {
  int yearsApart = 0;  // years in which current and real prices differ
  for (int k = 1; k <= countryCount; ++k) {
    EXPECT_EQ(value("capitalCost", k, 1), 0) << "country " << k;
    for (int year = 2; year <= finalYear; ++year) {
      const int last = year - 1;
      const double realToNominal = value("realGdp", k, last) / value("nominalGdp", k, last);
      // The exponents 0.5, 0.2 and 0.3 add up to 1, so the deflator factors out: cost(d) is d
      // times cost(1). Once the recorded cost equals cost(realToNominal), its ratio to cost(1) is
      // realToNominal itself, and the count below grows for each country and year where that is
      // more than 1e-6 from 1.
      auto cost = [&](double deflator) {
        return std::pow(deflator * value("wageRate", k, last) / 0.5, 0.5) *
               std::pow(deflator * value("rentRate", k, last) / 0.2, 0.2) *
               std::pow(deflator * value("resourcePrice", 0, last) / 0.3, 0.3) /
               (value("industry.technology", k, last) * std::sqrt(value("humanCapital", k, last)));
      };
      const double recorded = value("capitalCost", k, year);
      EXPECT_NEAR(recorded / cost(realToNominal), 1, 1e-12) << "country " << k << ", year " << year;
      if (std::fabs(recorded / cost(1) - 1) > 1e-6) ++yearsApart;
    }
  }
  // If real and nominal GDP were equal throughout, the check above would also hold for an
  // undeflated cost and prove nothing about base prices.
  EXPECT_GT(yearsApart, 100) << "the example world should tell base from current prices";
}

}  // namespace
