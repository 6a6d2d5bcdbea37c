// The output directory of an ensemble: the design (design.toml, design.csv),
// the results of its runs (status.csv, outcomes.csv, data.csv), each
// appended and flushed as runs finish, and summary.txt. A Slurm task keeps
// its results in parts/I-of-N/ until `collect` merges them.
#pragma once

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ensemble/design.h"
#include "ensemble/runOutcomes.h"
#include "ensemble/sampling.h"
#include "ensemble/worldsimProcess.h"

namespace ensembleFiles {
inline constexpr const char* design = "design.toml";
inline constexpr const char* designTable = "design.csv";
inline constexpr const char* status = "status.csv";
inline constexpr const char* outcomes = "outcomes.csv";
inline constexpr const char* data = "data.csv";
inline constexpr const char* summary = "summary.txt";
inline constexpr const char* parts = "parts";
}  // namespace ensembleFiles

// Creates `outDir` (refusing one that exists) with design.toml, a verbatim
// copy of the design file, and design.csv. Throws std::runtime_error.
void createEnsembleDirectory(const Design& design, const std::vector<Variant>& variants,
                             const std::filesystem::path& outDir);

// Exit code of `run --resume` and `run --part` when OUTDIR holds no
// ensemble to continue, and of `analyse` when it holds none to analyse.
inline constexpr int notAnEnsembleExit = 4;

// A directory that was to hold an ensemble holds none.
struct NotAnEnsembleError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Checks that `outDir` holds an ensemble of this very design file (byte for
// byte). Throws NotAnEnsembleError when it holds none (or does not exist),
// else std::runtime_error saying what differs.
void checkSameDesign(const Design& design, const std::filesystem::path& outDir);

// The directory where part `part` of `parts` keeps its results; `outDir`
// itself for a run of the whole design.
std::filesystem::path resultsDirectory(const std::filesystem::path& outDir, int part, int parts);

// Writes `text` as the whole of `file`. Throws std::runtime_error naming
// the file.
void writeWholeFile(const std::filesystem::path& file, const std::string& text);

// The run number that starts a line of status.csv, outcomes.csv or
// data.csv; 0 for none.
int leadingRun(std::string_view line);

// One line of status.csv.
struct StatusRow {
  int run = 0;
  std::string status;
  std::optional<int> exitCode;
  std::optional<int> year;
  std::string routine, message;
  double seconds = 0;
};

// The complete rows of a status.csv; none when the file does not exist.
std::vector<StatusRow> readStatusRows(const std::filesystem::path& file);

// Appends the results of runs to the three files of a results directory.
// Opening it for a resume first cuts every file back to the runs that
// status.csv records (a killed ensemble may have left a torn line, or the
// outcomes of a run whose status was not yet written), and returns those
// runs through `finished`. Safe to call from several threads.
class ResultWriter {
 public:
  ResultWriter(const std::filesystem::path& directory, const Design& design, std::set<int>& finished);
  ~ResultWriter();
  ResultWriter(const ResultWriter&) = delete;
  ResultWriter& operator=(const ResultWriter&) = delete;

  // Writes outcomes and data rows first and the status line last, each file
  // flushed, so that a run counts as finished only when all of it is there.
  void record(int run, const RunResult& result, const KeptOfRun& kept);
  // The same with the lines already made (each ending in a line end).
  void recordLines(const std::string& outcomeRows, const std::string& dataRows, const std::string& statusRow);

 private:
  std::mutex mutex_;
  std::vector<std::string> outcomeNames_;
  std::FILE* status_ = nullptr;
  std::FILE* outcomes_ = nullptr;
  std::FILE* data_ = nullptr;
};

// The status line of a run, as status.csv holds it (without the line end).
std::string statusLine(int run, const RunResult& result);

// Writes summary.txt of a results directory: runs by status, stopped runs by
// error number and year, missing runs, time taken (the wall-clock time of
// the last session when it is not negative).
void writeSummary(const std::filesystem::path& directory, const Design& design,
                  const std::vector<StatusRow>& rows, long long expectedRuns, double wallSeconds);
