// The example world must come out exactly as its kept output: any change of
// a report or of the console is either a fault or an intended model change,
// after which tools/regenerateExpected.sh rewrites the kept files.

#include <gtest/gtest.h>

#include "run/worldRun.h"

namespace {

const std::string exampleDirectory = WORLDSIM_SOURCE_DIR "/examples/baseline";
const std::string expectedDirectory = WORLDSIM_SOURCE_DIR "/tests/data/baseline/expected";
const char* const regenerateHint =
    " (if the change is intended, rewrite the expected files with tools/regenerateExpected.sh)";

TEST(BaselineWorld, ReproducesEveryReportAndTheConsole) {
  const WorldRun run = runWorld(exampleDirectory);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ("", run.errors);
  EXPECT_EQ("", firstDifference(readWholeFile(expectedDirectory + "/console.txt"), run.console))
      << "console output differs" << regenerateHint;
  for (const std::string& name : reportNames()) {
    const std::string expected = readWholeFile(expectedDirectory + "/" + name);
    EXPECT_EQ("", firstDifference(expected, readWholeFile(run.directory + "/" + name)))
        << name << " differs" << regenerateHint;
  }
}

}  // namespace
