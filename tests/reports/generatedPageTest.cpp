// The command line of the page generators: the page reaches its file or
// standard output whole, and a write that fails is an exit code 1, never 0.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "reports/generatedPage.h"

namespace fs = std::filesystem;

namespace {

const GeneratedPage page{"worldsim-page", "a page", "docs/page.md"};
const std::string text = "# A page\n\nwith a table\n";

// The exit code of the generator given `arguments`, with standard output
// on `output` (as opened for writing).
int generate(std::vector<std::string> arguments, const char* output) {
  arguments.insert(arguments.begin(), page.program);
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::fflush(stdout);
  const int saved = dup(1);
  const int target = open(output, O_WRONLY | O_TRUNC);
  dup2(target, 1);
  close(target);
  const int code = writeGeneratedPage(static_cast<int>(argv.size() - 1), argv.data(), page, text);
  std::fflush(stdout);
  std::clearerr(stdout);
  dup2(saved, 1);
  close(saved);
  return code;
}

std::string contentOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

TEST(GeneratedPage, ReachesItsFileOrStandardOutputOrFails) {
  const fs::path directory = fs::temp_directory_path() / ("generatedPage-" + std::to_string(getpid()));
  fs::create_directories(directory);
  const fs::path console = directory / "console.txt", file = directory / "page.md";
  std::ofstream(console).close();

  EXPECT_EQ(generate({}, console.c_str()), 0);
  EXPECT_EQ(contentOf(console), text);
  EXPECT_EQ(generate({file.string()}, console.c_str()), 0);
  EXPECT_EQ(contentOf(file), text);
  EXPECT_EQ(generate({"--help"}, console.c_str()), 0);
  EXPECT_NE(contentOf(console).find("usage: worldsim-page [FILE]"), std::string::npos);

  EXPECT_EQ(generate({}, "/dev/full"), 1);
  EXPECT_EQ(generate({"--help"}, "/dev/full"), 1);
  EXPECT_EQ(generate({directory.string()}, console.c_str()), 1) << "a directory is no file to write";
  EXPECT_EQ(generate({"/dev/full"}, console.c_str()), 1);
  EXPECT_EQ(generate({"one", "two"}, console.c_str()), 64);
  fs::remove_all(directory);
}

}  // namespace
