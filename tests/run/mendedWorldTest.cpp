// Worlds under tests/data/mended that once stopped or never ended: each must
// now run all 102 years and write only finite numbers. The worlds are
// scaled copies of the example world (or the example world with a value
// changed) that reach a rare case of the investment rules.

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>

#include "run/worldRun.h"

namespace {

const std::string mendedWorlds = WORLDSIM_SOURCE_DIR "/tests/data/mended/";

struct MendedCase {
  const char* name;
  const char* world;  // directory under tests/data/mended
};

const MendedCase mendedCases[] = {
    // A depreciation rate of 1e-12 at interest rates of 1e-9: the
    // capital annuity has a trillion terms that stay too large to stop on.
    {"TinyDepreciation", "tinyDepreciation"},
    // rich1's average domestic return is slightly below 0 when its foreign
    // return turns positive: taken as it stood, the share of savings sent
    // abroad was far below 0, a withdrawal that left poor1 with negative
    // capital and the wage search of year 11 dividing by 0.
    {"NegativeAverageReturn", "negativeAverageReturn"},
    // Withdrawals give the funds weights mixed signs; the weighted source
    // values made the capital cost 0/0 in year 69, or 0 so that the
    // placement of year 55 divided by it.
    {"MixedWeightsCapitalCost", "mixedWeightsCapitalCost"},
    {"MixedWeightsPlacement", "mixedWeightsPlacement"},
};

class MendedWorld : public testing::TestWithParam<MendedCase> {};

TEST_P(MendedWorld, RunsEveryYearWithFiniteReports) {
  const WorldRun run = runWorld(mendedWorlds + GetParam().world);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ("", run.errors);
  EXPECT_EQ(completeLines(readWholeFile(run.directory + "/gdp.txt")), 102);
  EXPECT_EQ(completeLines(readWholeFile(run.directory + "/FDI.txt")), 102);
  // The poor countries' foreign shares and capital (FDI.txt fields 12 to
  // 23, after 5 fields of width 6 and 6 of width 8) never go below 0.
  std::istringstream fdi(readWholeFile(run.directory + "/FDI.txt"));
  int year = 0;
  for (std::string line; std::getline(fdi, line);) {
    ++year;
    EXPECT_EQ(line.find('-', 5 * 6 + 6 * 8), std::string::npos) << "FDI.txt year " << year;
  }
  const std::regex nonFinite("(^|[^a-z])-?(nan|inf)", std::regex::icase);
  for (const std::string& name : reportNames()) {
    EXPECT_FALSE(std::regex_search(readWholeFile(run.directory + "/" + name), nonFinite)) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(RealInput, MendedWorld, testing::ValuesIn(mendedCases),
                         [](const testing::TestParamInfo<MendedCase>& testInfo) {
                           return std::string(testInfo.param.name);
                         });

}  // namespace
