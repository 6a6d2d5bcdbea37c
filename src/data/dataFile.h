// The data file of a run: data.csv (year,country,variable,value, every value
// at full precision) and countries.csv, written as the run goes.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "data/variables.h"
#include "reports/reportFile.h"
#include "run/runFiles.h"
#include "run/runObserver.h"

class DataRecorder final : public RunObserver {
 public:
  static constexpr size_t nameRoom = 64;  // a variable's name with a comma on each side

  // Every standard variable, and those of the optional set `ages`.
  explicit DataRecorder(AgeSet ages = AgeSet::none);
  ~DataRecorder();
  DataRecorder(const DataRecorder&) = delete;
  DataRecorder& operator=(const DataRecorder&) = delete;

  // data.csv and countries.csv, for openRunFiles to create with the
  // reports; the recorder writes nothing before they are open.
  std::array<OutputFile, 2> outputFiles();

  void observe(RunMoment moment, const ModelState& state, int country) override;
  bool watches(RunMoment moment) const override;

  // Writes out and closes both files; stops with 101 when that fails.
  void close();
  // For a run that is stopping: writes out the rows taken so far, the
  // year in progress included, ignoring failures.
  void flushQuietly();

 private:
  void writeHeaderOnce();
  void writeYear();
  void writeCountries(const ModelState& state);

  ReportFile data_;
  ReportFile countries_;
  // The year in progress: the values taken, [variable][country 0..7].
  std::vector<std::array<double, countryCount + 1>> values_;
  std::vector<std::array<bool, countryCount + 1>> taken_;
  int year_ = 0;  // of the values taken
  bool anyTaken_ = false;
  bool headerWritten_ = false;
  // By RunMoment, the variable index and country index of each value taken.
  std::vector<std::vector<std::pair<size_t, int>>> byMoment_;
  struct NameText {
    std::array<char, nameRoom> text{};  // ",name," then zeros
    size_t length = 0;
  };
  std::vector<NameText> names_;  // of each variable
  std::vector<size_t> selected_;  // the variables written, in the dictionary's order
};
