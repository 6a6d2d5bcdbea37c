/*
 * Runs the worldsim program through the shell and gives the tests its exit code, its console text
 * and the directory it ran in. The run functions all end in runCapturing and differ in where the
 * inputs and the captured output lie. The comparison functions then read reports as raw bytes and
 * describe the first place where two texts part. Failures of the file helpers are thrown as
 * exceptions, so they end a test instead of passing for a difference.
 */
#include "run/worldRun.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

const std::vector<std::string>& reportNames() {
  static const std::vector<std::string> names = {
      "FDI.txt",      "sup_dmnd.txt", "gdp.txt",     "prices.txt",  "stocks.txt",  "welfare.txt",
      "poprates.txt", "pop_data.txt", "investR.txt", "investM.txt", "investP.txt", "migrants.txt"};
  return names;
}

// Binary mode keeps each CR LF as it is in the file. An empty file gives "".
std::string readWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeWholeFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string makeScratchDirectory() {
  // mkdtemp writes the final name over the X's in place, so the string must be writable and holds
  // the result afterwards. Nothing here removes the directory.
  std::string pattern = (fs::temp_directory_path() / "worldsim-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

void copyWorld(const std::string& from, const std::string& to) {
  // copy_file throws when the target exists, so `to` must not hold either input yet.
  for (const char* name : {"input.txt", "inpop.txt"}) {
    fs::copy_file(fs::path(from) / name, fs::path(to) / name);
  }
}

int completeLines(const std::string& text) {
  int lines = 0;
  // Text after the last CR LF is not counted: "a\r\nb\r\nc" has 2 whole lines.
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++lines;
  return lines;
}

namespace {

// Runs the program in `directory` with its standard output and error going
// to `output` and `errors` (paths as seen from `directory`).
WorldRun runCapturing(const std::string& directory, const std::string& options,
                      const std::string& output, const std::string& errors) {
  WorldRun run;
  run.directory = directory;
  // Every path comes from the build and from mkdtemp: no user text reaches the shell.
  const std::string command = "cd '" + directory + "' && '" WORLDSIM_BINARY "' " + options +
                              " > '" + output + "' 2> '" + errors + "'";
  const int status = std::system(command.c_str());
  // A shell reports a child ended by signal N as exit code 128 + N. The second branch gives the
  // same number when the signal ended the shell's own process.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  // An absolute `output` replaces `directory` in this join, so relative and absolute capture paths
  // both work.
  run.console = readWholeFile(fs::path(directory) / output);
  run.errors = readWholeFile(fs::path(directory) / errors);
  return run;
}

}  // namespace

WorldRun runProgramIn(const std::string& directory, const std::string& options) {
  return runCapturing(directory, options, "console.out", "console.err");
}

WorldRun runProgramApart(const std::string& directory, const std::string& options) {
  const std::string capture = makeScratchDirectory();
  const WorldRun run =
      runCapturing(directory, options, capture + "/console.out", capture + "/console.err");
  // The captured texts are already in `run`, so their files can go.
  fs::remove_all(capture);
  return run;
}

WorldRun runWorld(const std::string& worldDirectory, const std::string& options) {
  const std::string directory = makeScratchDirectory();
  copyWorld(worldDirectory, directory);
  return runProgramIn(directory, options);
}

std::string firstDifference(const std::string& expected, const std::string& actual) {
  if (expected == actual) return "";
  size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  size_t line = 1, lineStart = 0;
  for (size_t i = 0; i < at; ++i) {
    if (expected[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  }
  auto lineFrom = [&](const std::string& text) {
    // One text may end just where the other goes on with a new line.
    if (lineStart >= text.size()) return std::string("<end of file>");
    size_t end = text.find('\n', lineStart);
    return text.substr(lineStart, end == std::string::npos ? std::string::npos : end - lineStart);
  };
  std::ostringstream where;
  where << "line " << line << ", column " << (at - lineStart + 1) << ": expected \""
        << lineFrom(expected) << "\" got \"" << lineFrom(actual) << "\"";
  return where.str();
}

std::string reportDifferences(const std::string& expectedDirectory,
                              const std::string& actualDirectory) {
  std::string differences;
  for (const std::string& name : reportNames()) {
    // A missing report throws here and is not listed as a difference.
    const std::string difference = firstDifference(readWholeFile(expectedDirectory + "/" + name),
                                                   readWholeFile(actualDirectory + "/" + name));
    if (!difference.empty()) differences += name + ": " + difference + "\n";
  }
  return differences;
}
