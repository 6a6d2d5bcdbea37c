// Outcome expressions against the values of the example world's data file,
// computed here from its rows: the same numbers, to the last bit, from the
// data file's rows and from a collector of the same run in memory.

#include "outcomes/outcomeExpression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <tuple>

#include "model/worldTexts.h"
#include "run/runWorld.h"
#include "run/worldRun.h"

namespace {

const std::string exampleDirectory = WORLDSIM_SOURCE_DIR "/examples/baseline";

struct Run {
  std::string dataFile;  // the program's data.csv
  std::map<std::tuple<std::string, std::string, int>, double> rows;  // variable, country, year
  VariableCollector collector;
  std::string scratch;
};

const Run& exampleRun() {
  static const Run* const run = [] {
    auto* made = new Run;
    const WorldRun program = runWorld(exampleDirectory, "--data");
    EXPECT_EQ(program.exitCode, 0) << program.errors;
    made->dataFile = readWholeFile(program.directory + "/data.csv");
    std::istringstream lines(made->dataFile);
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
      std::istringstream fields(line);
      std::string year, country, variable, value;
      std::getline(fields, year, ',');
      std::getline(fields, country, ',');
      std::getline(fields, variable, ',');
      std::getline(fields, value);
      made->rows[{variable, country, std::stoi(year)}] = std::stod(value);
    }
    WorldTexts world;
    world.input = readWholeFile(exampleDirectory + "/input.txt");
    world.inpop = readWholeFile(exampleDirectory + "/inpop.txt");
    RunObserver* const observers[] = {&made->collector};
    const RunOutcome outcome = runWorld(world, RunOutput{}, observers);
    EXPECT_TRUE(outcome.completed());
    made->scratch = makeScratchDirectory();
    // A target series for the distance.
    writeWholeFile(made->scratch + "/target.csv", "year,value\n10,0.5\n20,0.75\n30,1.25\n");
    return made;
  }();
  return *run;
}

double v(const std::string& variable, const std::string& country, int year) {
  return exampleRun().rows.at({variable, country, year});
}

const char* const gdp = "gdpPerHead";

struct Case {
  const char* expression;
  std::function<double()> expected;
};

TEST(OutcomeExpression, NumbersAreThoseComputedFromTheDataFile) {
  const Case cases[] = {
      {"poor1.gdpPerHead.102", [] { return v(gdp, "poor1", 102); }},
      {"poor1.gdpPerHead[102]", [] { return v(gdp, "poor1", 102); }},
      {"poor1.gdpPerHead[102] / middle1.gdpPerHead[102]", [] { return v(gdp, "poor1", 102) / v(gdp, "middle1", 102); }},
      {"-(poor1.gdpPerHead[50] - 2 * middle1.gdpPerHead[50]) + 1e3",
       [] { return -(v(gdp, "poor1", 50) - 2 * v(gdp, "middle1", 50)) + 1e3; }},
      {"poor1.gdpPerHead.mean93-102",
       [] {
         double sum = 0;
         for (int y = 93; y <= 102; ++y) sum += v(gdp, "poor1", y);
         return sum / 10;
       }},
      {"mean(poor1.gdpPerHead[93:102])",
       [] {
         double sum = 0;
         for (int y = 93; y <= 102; ++y) sum += v(gdp, "poor1", y);
         return sum / 10;
       }},
      {"world.worldPollution.last93-102", [] { return v("worldPollution", "world", 102); }},
      {"sum(poor1.gdpPerHead)",
       [] {
         double sum = 0;
         for (int y = 1; y <= 102; ++y) sum += v(gdp, "poor1", y);
         return sum;
       }},
      {"max(poor1.gdpPerHead[1:60]) - min(poor1.gdpPerHead[1:60])",
       [] {
         double high = v(gdp, "poor1", 1), low = high;
         for (int y = 1; y <= 60; ++y) high = std::max(high, v(gdp, "poor1", y)), low = std::min(low, v(gdp, "poor1", y));
         return high - low;
       }},
      {"growth(poor1.realGdp[20:102])", [] { return v("realGdp", "poor1", 102) / v("realGdp", "poor1", 20) - 1; }},
      {"first_year(poor1.gdpPerHead > 2 * poor1.gdpPerHead[1])",
       [] {
         for (int y = 1; y <= 102; ++y)
           if (v(gdp, "poor1", y) > 2 * v(gdp, "poor1", 1)) return double(y);
         return neverYear;
       }},
      {"first_year(poor1.gdpPerHead > rich1.gdpPerHead)",
       [] {
         for (int y = 1; y <= 102; ++y)
           if (v(gdp, "poor1", y) > v(gdp, "rich1", y)) return double(y);
         return neverYear;
       }},
      {"first_year(poor1.gdpPerHead < 0)", [] { return neverYear; }},
      {"first_year(poor1.gdpPerHead[30:102] < 0, -1)", [] { return -1.0; }},
      {"first_year(poor1.gdpPerHead > 1 and not (middle1.gdpPerHead < 1))",
       [] {
         for (int y = 1; y <= 102; ++y)
           if (v(gdp, "poor1", y) > 1 && !(v(gdp, "middle1", y) < 1)) return double(y);
         return neverYear;
       }},
      {"world.population[50]",
       [] {
         double sum = 0;
         for (const char* c : {"rich1", "rich2", "middle1", "middle2", "middle3", "poor1", "poor2"})
           sum += v("population", c, 50);
         return sum;
       }},
      {"world.fdiOutflow[40]",
       [] {
         double sum = 0;
         for (const char* c : {"rich1", "rich2", "middle1", "middle2", "middle3"}) sum += v("fdiOutflow", c, 40);
         return sum;
       }},
      {"distance(poor1.gdpPerHead / middle1.gdpPerHead, 'target.csv')",
       [] {
         double sum = 0;
         for (const auto& [year, target] : {std::pair{10, 0.5}, std::pair{20, 0.75}, std::pair{30, 1.25}}) {
           const double difference = v(gdp, "poor1", year) / v(gdp, "middle1", year) - target;
           sum += difference * difference;
         }
         return std::sqrt(sum / 3);
       }},
  };
  OutcomeContext context;
  context.base = exampleRun().scratch;
  const ValueTable table = ValueTable::fromDataFile(exampleRun().dataFile);
  const CollectedValues collected(exampleRun().collector);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    const OutcomeExpression outcome = parseOutcome(c.expression, context);
    EXPECT_FALSE(outcome.isTrajectory());
    const double expected = c.expected();
    EXPECT_EQ(outcome.value(table), expected);
    EXPECT_EQ(outcome.value(collected), expected);
  }
}

TEST(OutcomeExpression, TrajectoriesHaveAValueAYear) {
  OutcomeContext context;
  context.named.emplace("catch_up", parseOutcome("poor1.gdpPerHead[*] / middle1.gdpPerHead[*]"));
  const ValueTable table = ValueTable::fromDataFile(exampleRun().dataFile);
  const OutcomeExpression ratio = context.named.at("catch_up");
  ASSERT_TRUE(ratio.isTrajectory());
  const Trajectory series = ratio.trajectory(table);
  ASSERT_EQ(series.first, 1);
  ASSERT_EQ(series.last, 102);
  for (int y = 1; y <= 102; ++y) EXPECT_EQ(series.at(y), v(gdp, "poor1", y) / v(gdp, "middle1", y)) << y;
  EXPECT_EQ(ratio.unit(), "ratio");

  const OutcomeExpression late = parseOutcome("catch_up[90:102] * 100", context);
  EXPECT_EQ(late.firstYear(), 90);
  EXPECT_EQ(late.trajectory(table).at(95), v(gdp, "poor1", 95) / v(gdp, "middle1", 95) * 100);
  EXPECT_EQ(late.trajectory(table).at(89), std::nullopt);
  EXPECT_EQ(parseOutcome("first_year(catch_up > 10)", context).value(table), neverYear);
  EXPECT_EQ(parseOutcome("first_year(catch_up > 10)", context).unit(), "year");
  EXPECT_EQ(parseOutcome("poor1.gdpPerHead.mean93-102").series(), "poor1.gdpPerHead");
}

TEST(OutcomeExpression, AValueTheRunDidNotRecordIsNone) {
  ValueTable partial;
  partial.add(*findVariable(gdp), countryIndexOf("poor1"), 1, 2.0);
  EXPECT_EQ(parseOutcome("poor1.gdpPerHead[2]").value(partial), std::nullopt);
  EXPECT_EQ(parseOutcome("poor1.gdpPerHead[1] / middle1.gdpPerHead[1]").value(partial), std::nullopt);
  EXPECT_EQ(parseOutcome("mean(poor1.gdpPerHead)").value(partial), 2.0);  // the years it has
  EXPECT_EQ(parseOutcome("growth(poor1.gdpPerHead[1:2])").value(partial), std::nullopt);
}

struct Fault {
  const char* expression;
  std::size_t column;
  const char* message;
  const char* nearest;  // in the first fault's nearest names, or ""
};

TEST(OutcomeExpression, FaultsNamePositionAndNearestNames) {
  const Fault faults[] = {
      {"poor1.gdpPerHed[102]", 1, "no variable 'gdpPerHed'", "poor1.gdpPerHead"},
      {"poor9.gdpPerHead[102]", 1, "no country 'poor9'", "poor1"},
      {"2 * world.gdpPerHead[3]", 5, "a world total of gdpPerHead means nothing", "world."},
      {"poor1.gdpPerHead[103]", 18, "outside the run's years", ""},
      {"poor1.gdpPerHead[50:40]", 17, "reversed", ""},
      {"mean(poor1.gdpPerHead[102])", 1, "takes a trajectory", ""},
      {"meen(poor1.gdpPerHead)", 1, "no function 'meen'", "mean"},
      {"poor1.gdpPerHead[102] +", 24, "expected a number, a name or '('", ""},
      {"(poor1.gdpPerHead[102]", 23, "expected ')'", ""},
      {"poor1.gdpPerHead[102] # 2", 23, "unexpected '#'", ""},
      {"catchup", 1, "no outcome or country 'catchup'", ""},
      {"distance(poor1.gdpPerHead, 'nowhere.csv')", 28, "cannot read the target file", ""},
      {"", 1, "expected a number", ""},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.expression);
    try {
      parseOutcome(fault.expression);
      ADD_FAILURE() << "no fault found";
    } catch (const OutcomeError& error) {
      ASSERT_FALSE(error.problems.empty());
      const OutcomeProblem& first = error.problems[0];
      EXPECT_EQ(first.column, fault.column) << error.what();
      EXPECT_NE(first.message.find(fault.message), std::string::npos) << error.what();
      if (*fault.nearest != 0) {
        EXPECT_NE(first.shown().find(fault.nearest), std::string::npos) << error.what();
      }
    }
  }
  try {
    parseOutcome("poor9.gdpPerHead[1] + poor1.gdpPerHed[2]");
    ADD_FAILURE();
  } catch (const OutcomeError& error) {
    ASSERT_EQ(error.problems.size(), 2u) << error.what();
    EXPECT_EQ(error.problems[1].column, 23u);
  }
}

}  // namespace
