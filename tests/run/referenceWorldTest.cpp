// The reference world, whose reports and console output were produced
// independently, must come out byte for byte.

#include <gtest/gtest.h>

#include "run/worldRun.h"

namespace {

const std::string referenceDirectory = WORLDSIM_SOURCE_DIR "/tests/data/reference";

TEST(ReferenceWorld, ReproducesEveryReportAndTheConsole) {
  const WorldRun run = runWorld(referenceDirectory);
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ("", firstDifference(readWholeFile(referenceDirectory + "/expected/console.txt"),
                                run.console))
      << "console output";
  for (const std::string& name : reportNames()) {
    const std::string expected = readWholeFile(referenceDirectory + "/expected/" + name);
    EXPECT_EQ("", firstDifference(expected, readWholeFile(run.directory + "/" + name))) << name;
  }
}

}  // namespace
