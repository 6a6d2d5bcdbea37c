// The Makefile's own messages: `make bench` names the Google Benchmark
// package only when its header is missing, and otherwise lets the build's
// error show.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "run/worldRun.h"

namespace {

struct Make {
  int exitCode;
  std::string output;  // standard output and error
};

// `make bench` in the source tree with a build directory whose cache is
// not CMake's, so that building in it fails at once.
Make benchWithBrokenBuild(const std::string& header) {
  const std::string build = makeScratchDirectory();
  writeWholeFile(build + "/CMakeCache.txt", "not a CMake cache\n");
  const std::string command = "env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -s -C '" WORLDSIM_SOURCE_DIR
                              "' bench BUILD='" + build + "' BENCHMARK_HEADER='" + header + "' 2>&1";
  Make make{-1, ""};
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return make;
  char block[4096];
  for (size_t got; (got = std::fread(block, 1, sizeof block, pipe)) > 0;) make.output.append(block, got);
  const int status = pclose(pipe);
  make.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return make;
}

TEST(MakeBench, NamesGoogleBenchmarkOnlyWhenItsHeaderIsMissing) {
  const std::string blamed = "install the Debian package 'libbenchmark-dev'";
  const Make missing = benchWithBrokenBuild("/nonexistent/benchmark.h");
  EXPECT_NE(missing.exitCode, 0);
  EXPECT_NE(missing.output.find("Google Benchmark is missing: " + blamed), std::string::npos) << missing.output;

  const Make broken = benchWithBrokenBuild(WORLDSIM_SOURCE_DIR "/tests/run/makeTargetsTest.cpp");
  EXPECT_NE(broken.exitCode, 0);
  EXPECT_EQ(broken.output.find(blamed), std::string::npos) << broken.output;
  EXPECT_FALSE(broken.output.empty()) << "the build's own error shows";
}

}  // namespace
