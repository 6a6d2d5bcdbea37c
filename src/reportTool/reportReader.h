// Reads report files back into their values by the layouts of
// reports/reportLayouts.h.
#pragma once

#include <array>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "reports/reportLayouts.h"

struct ReportValue {
  int year = 0;
  int country = 0;             // country index 1..7; 0 for a world value
  std::string_view variable;   // as in the layout
  std::string text;            // the number as written, without its padding
  double value = 0;            // `text` converted, or the full-precision value of data.csv
  const FieldLayout* field = nullptr;  // the layout's field
  std::string fullText;        // the value as data.csv writes it; empty without data.csv
};

struct ReportValues {
  const ReportLayout* layout = nullptr;
  std::vector<ReportValue> values;  // in the order of the file
  // The countries' names as the report writes them (poprates.txt), without
  // their blank fill; empty where the report holds none.
  std::array<std::string, countryIds.size()> countryNames{};
};

// A report that does not match its layout. line and column count from 1.
struct ReportFormatError : std::runtime_error {
  std::string file;
  int line;
  int column;
  ReportFormatError(const std::string& fileName, int lineNumber, int columnNumber,
                    const std::string& problem)
      : std::runtime_error(fileName + ":" + std::to_string(lineNumber) + ":" +
                           std::to_string(columnNumber) + ": " + problem),
        file(fileName), line(lineNumber), column(columnNumber) {}
};

// A report file that cannot be read at all.
struct ReportFileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Splits the whole text of a report. Every line must match its layout
// exactly and end with CR LF; the text must end after a complete period
// (a report without any line is empty, not damaged). A field with d
// decimals ends d digits after its point, so touching and overflowing
// fields are split where the writer put them. `fileName` names the report
// in errors. Throws ReportFormatError.
ReportValues readReportText(const ReportLayout& layout, std::string_view text,
                            const std::string& fileName);

// Reads `file`. Throws ReportFileError when it cannot be read or is not a
// regular file (a FIFO or a device is never opened for reading, so it cannot
// block), ReportFormatError when it is damaged.
ReportValues readReportFile(const ReportLayout& layout, const std::filesystem::path& file);

// The whole content of `file`, which must be a regular file (a symbolic
// link to one is followed). Throws ReportFileError.
std::string readRegularFile(const std::filesystem::path& file);

// The twelve reports of a run directory, in the order of reportLayouts.
std::vector<ReportValues> readRunReports(const std::filesystem::path& runDirectory);
