// The subcommands of worldsim-ensemble that lay out, run and gather an
// ensemble: design, run, slurm and collect, each with the options main.cpp
// parses.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

struct RunOptions {
  std::filesystem::path design;    // the design file
  std::filesystem::path outDir;    // the ensemble's output directory
  std::filesystem::path worldsim;  // the worldsim program each run starts; empty: the model in process
  int jobs = 0;                    // runs at a time; 0: one per core
  bool resume = false;             // continue an interrupted ensemble
  int part = 1;                    // this process runs part `part` of `parts`
  int parts = 1;
  double timeLimit = -1;           // seconds a run may take; < 0: the design's
  std::filesystem::path relativeTo;  // of the design's relative paths; empty: the design file's directory
  bool quiet = false;              // no progress output
};

struct SlurmOptions {
  std::filesystem::path design;
  std::filesystem::path outDir;
  std::filesystem::path worldsim;         // empty: the model in process
  std::filesystem::path ensembleProgram;  // this program, as the tasks call it
  int tasks = 0;                     // array tasks; 0: about 1000 runs each
  int cpusPerTask = 1;
  std::string partition;             // empty: the cluster's default
  std::string time;                  // sbatch --time of a task; empty: estimated
  std::vector<std::string> sbatchOptions;  // passed on as #SBATCH lines
  std::filesystem::path setup;       // a file of shell lines run before each task
  bool submit = true;
  bool wait = false;                 // wait for the job to end, then collect
  bool resume = false;               // submit again into the ensemble in OUTDIR
};

struct CollectOptions {
  std::filesystem::path outDir;
};

struct DesignOptions {
  std::filesystem::path design;
  std::filesystem::path outDir;
};

// Runs a program found on PATH and returns its exit code and standard
// output (its standard error to /dev/null when `quiet`). Throws
// std::runtime_error when it cannot be started.
std::pair<int, std::string> captureProgram(const std::vector<std::string>& command, bool quiet = false);

// Submits `script` with sbatch (and with `wait` waits for the job to end).
// A job sbatch does not take throws std::runtime_error, and removes
// `outDir` unless it holds results of before (`resumed`).
struct SubmittedJob {
  std::string id;
  int status = 0;  // sbatch's exit code: with `wait`, the job's
};
SubmittedJob submitScript(const std::filesystem::path& script, bool wait, const std::filesystem::path& outDir,
                          bool resumed);

// The cores this process may run on (a Slurm task's or taskset's share).
int usableCores();

// Each returns the program's exit code; errors are reported on stderr.
int runCommand(const RunOptions& options);
int slurmCommand(const SlurmOptions& options);
int collectCommand(const CollectOptions& options);
// Writes OUTDIR with the design files alone, running nothing.
int designCommand(const DesignOptions& options);
