// The output directory of an ensemble: the design (design.toml, design.csv,
// design-inputs.csv), the results of its runs (status.csv, outcomes.csv,
// data.csv), each appended as runs finish and synced, and summary.txt. A Slurm task keeps
// its results in parts/I-of-N/ until `collect` merges them.
#pragma once

#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "designs/design.h"
#include "designs/runOutcomes.h"
#include "designs/sampling.h"
#include "designs/evaluatedRun.h"
#include "running/runSet.h"

namespace ensembleFiles {
inline constexpr const char* design = "design.toml";
inline constexpr const char* designTable = "design.csv";
inline constexpr const char* designInputs = "design-inputs.csv";
inline constexpr const char* status = "status.csv";
inline constexpr const char* outcomes = "outcomes.csv";
inline constexpr const char* data = "data.csv";
inline constexpr const char* summary = "summary.txt";
inline constexpr const char* parts = "parts";
inline constexpr const char* keptReports = "reports";
}  // namespace ensembleFiles

// Creates `outDir` (its parents where missing) as a new directory: one that
// exists already is refused, even when another process made it a moment
// ago. Throws std::runtime_error.
void makeEnsembleDirectory(const std::filesystem::path& outDir);

// Writes the design files into `outDir`: design.csv, design-inputs.csv (a
// digest of each file the runs read, and the kind of exp and log of this
// machine) and, last, design.toml, a verbatim copy of the design file, whose
// presence marks the others whole. Each is replaced whole, never written in
// part. Throws std::runtime_error.
void writeDesignFiles(const Design& design, const std::filesystem::path& outDir);

// The design files of points to be run elsewhere, whose world need not be
// here: design.csv, design-inputs.csv when the world and scenario files are
// here (their digests, without a machine's exp and log, which the first run
// records), and then design.toml.
void writePointFiles(const Design& design, const std::filesystem::path& outDir);

// Both, with the directory locked while the files are written.
void createEnsembleDirectory(const Design& design, const std::filesystem::path& outDir);

// For a resume: checks the design files of `outDir` against the design.
// design.csv that differs from what design.toml makes (a write cut short)
// is written again. A world or scenario file that differs from the one the
// ensemble began with is refused (std::runtime_error naming it). Returns
// notes for the user: a file written again, a machine whose exp and log
// differ from the first one's.
std::vector<std::string> checkDesignFiles(const Design& design, const std::filesystem::path& outDir);

// An exclusive lock on a directory, held while the object lives; throws
// std::runtime_error "another worldsim-ensemble is writing into DIR" when
// another process holds it. (Where the file system has no locks, there is
// none.)
class EnsembleLock {
 public:
  explicit EnsembleLock(const std::filesystem::path& directory);
  ~EnsembleLock();
  EnsembleLock(const EnsembleLock&) = delete;
  EnsembleLock& operator=(const EnsembleLock&) = delete;

 private:
  int descriptor_ = -1;
};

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

// Where run `run`, whose reports the design keeps, writes them and its
// effective world (as `worldsim --out` with changes does).
std::filesystem::path keptReportsDirectory(const std::filesystem::path& resultsDirectory, int run);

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

// The status row a line of status.csv holds, if it holds a whole one.
std::optional<StatusRow> parseStatusLine(std::string_view line);

// A run's record in a results directory is whole when it has a status line
// that reads as one (its first, if more) and in outcomes.csv and data.csv
// the rows such a run must have: every outcome of a completed run, and data
// rows when the design keeps any; none of a run that did not complete. A
// run with a torn or missing status line, with rows missing or twice, or
// with a number the design does not have, is not whole. The files are read
// a block at a time, and what is held of them is a few bytes a run of the
// design.

// Appends the results of runs to the three files of a results directory,
// holding the directory's lock. Opening it for a resume first cuts every
// file back to the runs whose record is whole (a killed ensemble may have
// left a torn line, the outcomes of a run whose status was not yet written,
// or a file may have lost its end), and returns those runs through
// `finished`. Safe to call from several threads.
class ResultWriter {
 public:
  ResultWriter(const std::filesystem::path& directory, const Design& design, RunSet& finished);
  ~ResultWriter();
  ResultWriter(const ResultWriter&) = delete;
  ResultWriter& operator=(const ResultWriter&) = delete;

  // Writes outcomes and data rows first and the status line last, so that a
  // run counts as finished only when all of it is there: the status lines
  // wait until the rows before them are synced to the disk, which happens
  // every quarter of a second (at a record, or at syncDue).
  void record(int run, const RunResult& result, const KeptOfRun& kept);
  // The same with the lines already made (each ending in a line end).
  void recordLines(const std::string& outcomeRows, const std::string& dataRows, const std::string& statusRow);
  // Copies the runs whose record in the results directory `directory` (a
  // part's) is whole and which `recorded` lacks, adding them to it: their
  // rows first, synced, then their status lines, each file read a block at
  // a time. Returns how many; what it left out, and why, goes to `notes`.
  long long recordWholeRunsOf(const std::filesystem::path& directory, const Design& design, RunSet& recorded,
                              std::vector<std::string>& notes);

  // Syncs the rows and writes the status lines waiting when a quarter of a
  // second has passed since the last sync: called as the runner waits, it
  // puts a run's status on the disk a moment after its rows, also when no
  // other run records after it for long.
  void syncDue();

  // Writes the waiting status lines, syncs and closes the files, every step
  // checked. Throws std::runtime_error naming the file. Without it the
  // destructor closes them, leaving out the waiting lines (their runs are
  // then done again by a resume).
  void close();

  // What opening it cut, for the user.
  const std::vector<std::string>& notes() const { return notes_; }

 private:
  void syncWaiting();

  EnsembleLock lock_;
  std::mutex mutex_;
  std::filesystem::path directory_;
  std::vector<std::string> outcomeNames_;
  std::vector<std::string> notes_;
  std::FILE* status_ = nullptr;
  std::FILE* outcomes_ = nullptr;
  std::FILE* data_ = nullptr;
  std::string waitingStatus_;
  double lastSync_ = 0;  // seconds of the steady clock
};

// The status line of a run, as status.csv holds it (without the line end).
std::string statusLine(int run, const RunResult& result);

// Writes summary.txt of a results directory from its status.csv (read a
// block at a time): runs by status, stopped runs by error number and year,
// missing runs, time taken (the wall-clock time of the last session when it
// is not negative).
void writeSummary(const std::filesystem::path& directory, const Design& design, long long expectedRuns,
                  double wallSeconds);
