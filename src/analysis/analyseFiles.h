// Readers of an ensemble output directory's tables for the analysis:
// design.csv, status.csv, outcomes.csv and the per-run data.csv. The last
// three may be read while the ensemble still appends to them: a last line
// without its line end is left out; any other malformed line is an error.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/sensitivity.h"

// A table that is missing, unreadable or not in the ensemble's format; the
// message names the file and line.
struct EnsembleFileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The row of each run id of design.csv. The ensemble writes the runs 1, 2,
// ... in order, and so long as a table does, a row is found by arithmetic
// and nothing is held; a table in another order is indexed by a map.
class RunRows {
 public:
  // Gives `run` the next row; false when it has one already.
  bool add(long run);
  std::optional<size_t> find(long run) const;

 private:
  long first_ = 0;      // the run of row 0 of the runs in order
  size_t inOrder_ = 0;  // rows 0 .. inOrder_ - 1 hold first_, first_ + 1, ...
  std::map<long, size_t> others_;  // once a run comes out of order: every run
};

// design.csv: run,block,point,<factor>...
struct DesignTable {
  std::vector<std::string> factorNames;
  std::vector<long> runIds;     // the run column, row by row
  DesignRuns runs;              // the same rows
  RunRows rowOfRun;
};

DesignTable readDesignTable(const std::filesystem::path& file);

// status.csv, row by row in design order: what became of each run. A run
// that status.csv does not list has status "not run"; one whose status line
// the ensemble is still writing (the last line, without its line end),
// "incomplete".
struct RunRecord {
  std::string_view status = "not run";  // completed, stopped, timeout, crashed, incomplete (texts of the program's own)
  int exitCode = 0;
  int year = 0;  // of an error stop; 0 when unknown
};

std::vector<RunRecord> readStatusTable(const std::filesystem::path& file, const DesignTable& design);

// What an outcome lacks in the completed runs: those whose value is not a
// finite number, and those with no value (an empty field or no line).
struct OutcomeLosses {
  int completed = 0;  // runs
  int nonFinite = 0;
  int empty = 0;
  int withValue() const { return completed - nonFinite - empty; }
};

// outcomes.csv: each outcome's values by design row, NaN where a run has
// none, one that is not finite, or did not complete. The outcomes `named`
// first, in that order, whether or not the file has a value of them; then
// any others in the order they first appear.
struct OutcomeTable {
  std::vector<std::string> names;
  std::vector<std::vector<double>> values;
  std::vector<OutcomeLosses> losses;  // by outcome
};

OutcomeTable readOutcomeTable(const std::filesystem::path& file, const DesignTable& design,
                              const std::vector<RunRecord>& status, const std::vector<std::string>& named = {});

// A variable of one country ("world" for world values) in data.csv.
using SeriesKey = std::pair<std::string, std::string>;  // variable, country

// For each wanted series, each year's values over the completed runs.
using SeriesValues = std::map<SeriesKey, std::map<int, std::vector<double>>>;

// Reads data.csv (run,year,country,variable,value) once, keeping the wanted
// series of the completed runs.
SeriesValues readDataSeries(const std::filesystem::path& file, const DesignTable& design,
                            const std::vector<RunRecord>& status, const std::vector<SeriesKey>& wanted);

// One series of data.csv by year, each year's values by row of the design
// (NaN where a run has none or did not complete).
std::map<int, std::vector<double>> readSeriesByRun(const std::filesystem::path& file, const DesignTable& design,
                                                   const std::vector<RunRecord>& status, const SeriesKey& key);
