// The program takes no arguments beyond --help and --version; anything else
// is refused before any file is touched.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "run/worldRun.h"

namespace {

struct Invocation {
  int exitCode;
  std::string output;
  std::string errors;
};

// `arguments` are fixed texts of these tests, never outside input.
Invocation invoke(const std::string& directory, const std::string& arguments) {
  const std::string command = "cd '" + directory + "' && '" WORLDSIM_BINARY "' " + arguments +
                              " > out.txt 2> err.txt";
  const int status = std::system(command.c_str());
  Invocation result{WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                    readWholeFile(directory + "/out.txt"), readWholeFile(directory + "/err.txt")};
  std::filesystem::remove(directory + "/out.txt");
  std::filesystem::remove(directory + "/err.txt");
  return result;
}

bool isEmptyDirectory(const std::string& directory) {
  return std::filesystem::is_empty(directory);
}

TEST(CommandLine, HelpAndVersionExitZeroWithoutTouchingFiles) {
  const std::string directory = makeScratchDirectory();
  const Invocation help = invoke(directory, "--help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.output.find("usage: worldsim"), std::string::npos);
  const Invocation version = invoke(directory, "--version");
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.output.rfind("worldsim ", 0), 0u);
  EXPECT_TRUE(isEmptyDirectory(directory));
}

TEST(CommandLine, AnyOtherArgumentIsRefusedWithoutTouchingFiles) {
  const std::string directory = makeScratchDirectory();
  for (const char* arguments : {"--run", "input.txt", "--help extra"}) {
    const Invocation refused = invoke(directory, arguments);
    EXPECT_NE(refused.exitCode, 0) << arguments;
    EXPECT_NE(refused.errors.find("usage"), std::string::npos) << arguments;
    EXPECT_TRUE(isEmptyDirectory(directory)) << arguments;
  }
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

}  // namespace
