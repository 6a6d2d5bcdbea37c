// Runs the worldsim program on a world in a fresh scratch directory and
// compares what it wrote with expected files.
#pragma once

#include <string>
#include <vector>

struct WorldRun {
  std::string directory;  // scratch directory the run happened in
  int exitCode = -1;
  std::string console;    // standard output
  std::string errors;     // standard error
};

// The twelve report files of a run, in their opening order.
const std::vector<std::string>& reportNames();

std::string readWholeFile(const std::string& path);
void writeWholeFile(const std::string& path, const std::string& content);

// The number of whole lines (each ended by CR LF) in a report's text.
int completeLines(const std::string& text);

// A new empty scratch directory under the system's temporary directory.
std::string makeScratchDirectory();

// Copies input.txt and inpop.txt of the directory `from` into the directory `to`.
void copyWorld(const std::string& from, const std::string& to);

// Runs the program in `directory` (which must already hold whatever inputs
// the test wants there) with `options` (fixed text from the test, passed to
// the shell as it is).
WorldRun runProgramIn(const std::string& directory, const std::string& options = "");

// The same with standard output and error kept outside `directory`, which
// then holds only what the program itself wrote there.
WorldRun runProgramApart(const std::string& directory, const std::string& options);

// Copies input.txt and inpop.txt of `worldDirectory` into a scratch directory
// and runs the program there.
WorldRun runWorld(const std::string& worldDirectory, const std::string& options = "");

// "" when equal; otherwise where the two texts first differ, as
// "line L, column C: expected ... got ...".
std::string firstDifference(const std::string& expected, const std::string& actual);

// "" when each of the twelve reports in `actualDirectory` equals its
// namesake in `expectedDirectory`; otherwise a line for each that differs:
// its name and firstDifference.
std::string reportDifferences(const std::string& expectedDirectory,
                              const std::string& actualDirectory);
