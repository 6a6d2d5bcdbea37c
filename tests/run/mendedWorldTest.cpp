// Worlds under tests/data/mended that once stopped or never ended: each must
// now run all 102 years and write only finite numbers. The worlds are
// scaled copies of the example world (or the example world with a value
// changed) that reach a rare case of the investment rules.

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "run/worldRun.h"

namespace {

const std::string mendedWorlds = WORLDSIM_SOURCE_DIR "/tests/data/mended/";

struct MendedCase {
  const char* name;
  const char* world;  // directory under tests/data/mended
};

const MendedCase mendedCases[] = {
    // A depreciation rate of 1e-12 at interest rates of 0.000001: the
    // capital annuity has a trillion terms that stay too large to stop on.
    {"TinyDepreciation", "tinyDepreciation"},
};

int completeLines(const std::string& text) {
  int lines = 0;
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++lines;
  return lines;
}

class MendedWorld : public testing::TestWithParam<MendedCase> {};

TEST_P(MendedWorld, RunsEveryYearWithFiniteReports) {
  const WorldRun run = runWorld(mendedWorlds + GetParam().world);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ("", run.errors);
  EXPECT_EQ(completeLines(readWholeFile(run.directory + "/gdp.txt")), 102);
  EXPECT_EQ(completeLines(readWholeFile(run.directory + "/FDI.txt")), 102);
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
