// The command line: --help, --version, --in and --out (the changes have
// tests of their own); anything else is refused with exit code 64 before
// any file is touched; a machine whose exp and log differ is warned of.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "model/mathVariant.h"
#include "run/worldRun.h"

namespace {

bool isEmptyDirectory(const std::string& directory) {
  return std::filesystem::is_empty(directory);
}

TEST(CommandLine, HelpAndVersionExitZeroWithoutTouchingFiles) {
  const std::string directory = makeScratchDirectory();
  const WorldRun help = runProgramApart(directory, "--help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.console.find("usage: worldsim"), std::string::npos);
  for (const char* code : {"64 ", "65 ", "66 ", "67 ", "68 ", "69 "}) {
    EXPECT_NE(help.console.find(code), std::string::npos) << "exit code" << code << "undocumented";
  }
  const WorldRun shortHelp = runProgramApart(directory, "-h");
  EXPECT_EQ(shortHelp.exitCode, 0);
  EXPECT_EQ(shortHelp.console, help.console);
  const WorldRun version = runProgramApart(directory, "--version");
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.console.rfind("worldsim ", 0), 0u);
  EXPECT_TRUE(isEmptyDirectory(directory));
}

TEST(CommandLine, AnyOtherArgumentIsRefusedWithoutTouchingFiles) {
  const std::string directory = makeScratchDirectory();
  struct Refusal {
    const char* arguments;
    const char* named;  // what the message must name
  };
  for (const Refusal& refusal : {Refusal{"--run", "'--run'"}, Refusal{"input.txt", "'input.txt'"},
                                 Refusal{"--help extra", "'extra'"}, Refusal{"--in", "--in"},
                                 Refusal{"--in no-such-directory --out out", "no-such-directory"},
                                 Refusal{"--sett x=1", "'--sett' (did you mean --set?)"},
                                 Refusal{"--scenarios=a.txt", "'--scenarios=a.txt' (did you mean --scenario?)"},
                                 Refusal{"--quite", "(did you mean --quiet?)"}}) {
    const WorldRun refused = runProgramApart(directory, refusal.arguments);
    EXPECT_EQ(refused.exitCode, 64) << refusal.arguments;
    EXPECT_EQ(refused.errors.rfind("worldsim: ", 0), 0u) << refused.errors;
    EXPECT_NE(refused.errors.find(refusal.named), std::string::npos) << refused.errors;
    EXPECT_NE(refused.errors.find("usage"), std::string::npos) << refusal.arguments;
    EXPECT_TRUE(isEmptyDirectory(directory)) << refusal.arguments;
  }
}

// --quiet: the same run without a progress line.
TEST(CommandLine, QuietRunsTheSameWorldWithoutAProgressLine) {
  const std::string reference = WORLDSIM_SOURCE_DIR "/tests/data/reference";
  for (const char* option : {"--quiet", "-q"}) {
    const std::string directory = makeScratchDirectory();
    const WorldRun run = runProgramApart(directory, "--in '" + reference + "' " + option);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.console, "") << option;
    EXPECT_EQ("", reportDifferences(reference + "/expected", directory)) << option;
  }
}

// The reference world read from one directory and written into a new one,
// two levels deep: the same reports and console, nothing else touched.
TEST(CommandLine, InAndOutDirectoriesGiveTheSameRun) {
  const std::string reference = WORLDSIM_SOURCE_DIR "/tests/data/reference";
  const std::string world = makeScratchDirectory();
  copyWorld(reference, world);
  const std::string directory = makeScratchDirectory();
  const WorldRun run = runProgramApart(directory, "--in '" + world + "' --out reports/run1");
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(run.console, readWholeFile(reference + "/expected/console.txt"));
  EXPECT_EQ("", reportDifferences(reference + "/expected", directory + "/reports/run1"));
  size_t entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(world)) {
    ++entries;
    const std::string name = entry.path().filename().string();
    EXPECT_EQ(readWholeFile(entry.path().string()), readWholeFile(reference + "/" + name)) << name;
  }
  EXPECT_EQ(entries, 2u);
}

TEST(CommandLine, OutBlockedByAFileStopsWith3BeforeAnyReport) {
  const std::string directory = makeScratchDirectory();
  writeWholeFile(directory + "/taken", "");
  const WorldRun run = runProgramApart(directory, "--out taken/run");
  EXPECT_EQ(run.exitCode, 3) << run.errors;
  EXPECT_NE(run.errors.find("Runtime error 3:"), std::string::npos) << run.errors;
  EXPECT_EQ(std::filesystem::file_size(directory + "/taken"), 0u);
}

TEST(CommandLine, RunWithoutInputsCreatesEmptyReportsAndStopsWith2) {
  const std::string directory = makeScratchDirectory();
  const WorldRun run = runProgramIn(directory);
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.errors.find("Runtime error 2:"), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("input.txt"), std::string::npos) << run.errors;
  for (const std::string& name : reportNames()) {
    ASSERT_TRUE(std::filesystem::exists(directory + "/" + name)) << name;
    EXPECT_EQ(std::filesystem::file_size(directory + "/" + name), 0u) << name;
  }
}

// The C library chooses its exp and log by the processor; where they are of
// another kind than the kept outputs' (here: made so by turning off the
// fused multiply-add the processor has), the program says so in one line.
TEST(CommandLine, AMachineWhoseExpAndLogDifferIsWarnedOf) {
  if (std::string(mathVariant()) != "fma") GTEST_SKIP() << "this machine's exp and log are " << mathVariant();
  const std::string directory = makeScratchDirectory();
  copyWorld(WORLDSIM_SOURCE_DIR "/tests/data/reference", directory);
  const std::string warning = "worldsim: warning: this machine's exp and log are of another kind (no-fma)";
  for (const std::string tunables : {"", "GLIBC_TUNABLES=glibc.cpu.hwcaps=-FMA "}) {
    const std::string command = "cd '" + directory + "' && " + tunables + "'" WORLDSIM_BINARY
                                "' > /dev/null 2> errors.txt";
    ASSERT_EQ(std::system(command.c_str()), 0) << tunables;
    const std::string errors = readWholeFile(directory + "/errors.txt");
    EXPECT_EQ(errors.find(warning) != std::string::npos, !tunables.empty()) << tunables << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), tunables.empty() ? 0 : 1) << errors;
  }
}

}  // namespace
