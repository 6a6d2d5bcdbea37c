// Tidy CSV files of a run's reports: one row per value with the columns
// year,country,variable,value,status (country "world" for world values,
// variable the name of the variable dictionary, value at full precision
// when the run has a data.csv; status "complete" or "stopped in year N",
// the same on every row of a run).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "reportTool/runReports.h"

// The report's file name without ".txt", e.g. "sup_dmnd".
std::string reportStem(const ReportLayout& layout);

// Writes <stem>.csv for each report and all.csv (every row of every report,
// with a first column `report`) into `directory`; returns the file names.
// Throws std::runtime_error when a file cannot be written.
std::vector<std::string> writeCsvFiles(const std::vector<ReportValues>& reports, const std::string& status,
                                       const std::filesystem::path& directory);

// Puts the CSV files of the run's reports into its directory's csv/,
// replacing earlier files of the same names only when every file is
// complete; other files there stay. Returns the number of values. Throws
// std::runtime_error; on failure no csv files are left behind from this
// call.
size_t exportRunCsv(const Run& run);
