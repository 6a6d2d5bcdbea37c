// Tidy CSV files of a run's reports: one row per value with the columns
// year,country,variable,value (country "world" for world values).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "reportTool/reportReader.h"

// The report's file name without ".txt", e.g. "sup_dmnd".
std::string reportStem(const ReportLayout& layout);

// Writes <stem>.csv for each report and all.csv (every row of every report,
// with a first column `report`) into `directory`. Throws std::runtime_error
// when a file cannot be written.
void writeCsvFiles(const std::vector<ReportValues>& reports, const std::filesystem::path& directory);

// Reads the twelve reports of `runDirectory` and puts their CSV files into
// runDirectory/csv, replacing an earlier csv directory only when every file
// is complete. Returns the number of rows written. Throws ReportFormatError,
// ReportFileError or std::runtime_error; on failure no csv files are left
// behind from this call.
size_t exportRunCsv(const std::filesystem::path& runDirectory);
