// A run directory read as a whole: its twelve reports (at full precision
// when the run wrote data.csv), whether the run completed, and the
// countries' names for legends and tables.
#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "model/finalYear.h"
#include "reportTool/reportReader.h"

// The five-year bands of age of a pyramid: 0-4 .. 75-79 and 80+.
inline constexpr size_t populationBandCount = 17;

struct RunStatus {
  bool complete = true;
  int lastYear = 0;  // the last year every yearly report holds
  int stopYear = 0;  // the year the run stopped in when not complete
  std::vector<std::string> problems;  // which reports end early, for stderr
};

// "complete" or "stopped in year N".
std::string statusText(const RunStatus& status);

struct Run {
  std::filesystem::path directory;
  std::vector<ReportValues> reports;  // in the order of reportLayouts
  RunStatus status;
  // By country index (0 the world): the names of countries.csv when the run
  // directory has one, else the names the reports hold, else the ids.
  std::array<std::string, countryIds.size()> countryNames;
  // Whether the values come from data.csv; when data.csv is there but not
  // used, why (for a warning).
  bool fullPrecision = false;
  std::string dataProblem;
  // When data.csv is used and holds the population by five-year band
  // (worldsim --data --ages five-year): by year, [country][band] the
  // persons of the bands 0-4 .. 75-79, 80+; otherwise empty.
  std::map<int, std::array<std::array<double, populationBandCount>, countryIds.size()>> populationBands;
};

// Reads the reports of `directory` and judges them. A run whose reports are
// all empty is an error. When the directory has a data.csv whose values,
// rounded as the reports round them, are the reports' text, every value of
// the reports takes its full precision from it; a data.csv that disagrees
// (left by an earlier run, say) is not used. Throws ReportFileError or
// ReportFormatError.
Run readRun(const std::filesystem::path& directory);

// The status of a run from its reports: a report that ends before its last
// year of the full run, or reports that end in different years, make the run
// stopped. Throws ReportFileError when every report is empty.
RunStatus judgeRun(const std::vector<ReportValues>& reports, const std::string& runName);

// Gives the reports the values of data.csv (text `dataText`); returns "" or
// what keeps it from being used, leaving the reports as they were.
std::string applyDataFile(std::vector<ReportValues>& reports, std::string_view dataText);

// The population bands of data.csv text `dataText`, for the years that have
// every band of every country; none when it has no band.
decltype(Run::populationBands) populationBandsOf(std::string_view dataText);

// The name of the dictionary's variable the field holds, or the layout's
// own name for a field of no variable.
std::string_view variableName(const ReportValue& value);

const ReportValues& reportOf(const Run& run, std::string_view fileName);

// `text` with every byte sequence that is not valid UTF-8 replaced by '?',
// so that names from file and directory names make well-formed SVG.
std::string validUtf8(std::string_view text);
