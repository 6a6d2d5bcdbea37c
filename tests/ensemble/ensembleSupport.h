// Helpers of the ensemble tests: scratch directories, whole files, CSV rows
// and runs of the worldsim-ensemble program.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

std::filesystem::path makeScratch(const std::string& name);
std::string readText(const std::filesystem::path& file);
void writeText(const std::filesystem::path& file, const std::string& text);

// The rows of a CSV file, header first.
std::vector<std::vector<std::string>> csvRows(const std::filesystem::path& file);

struct ProgramRun {
  int exitCode = -1;
  std::string errors;  // standard error
};

// Starts worldsim-ensemble with `arguments` and `environment` without
// waiting for it, holding no descriptor of this process's beyond the
// standard ones; its standard error goes to `errors`, or stays closed when
// that is empty. waitForExit gives its exit code (128 + the signal).
int startEnsemble(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                  const std::string& errors);
int waitForExit(int pid);

// Runs worldsim-ensemble with `arguments` and `environment` (NAME=VALUE
// entries added to this process's), its standard output on `output` when
// given. With `whileRunning`, calls it once the program has started and then
// sends the program SIGINT.
ProgramRun runEnsemble(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {},
                       const std::function<void()>& whileRunning = {}, const std::string& output = "");

// Waits until `condition` holds, looking every few milliseconds; false when
// it still does not after `patience` seconds, a bound far beyond what any
// machine needs, that only keeps a broken program from hanging the test.
bool waitUntil(const std::function<bool()>& condition, double patience = 120);
