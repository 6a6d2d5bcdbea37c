/*
 * Turns report values already read into CSV text: each row goes both to its report's own file and,
 * with the report's stem in front, to all.csv. The files are first written into a staged directory
 * and are committed together only after each has been closed without error, so an exception
 * part-way leads to a discard instead.
 */
#include "reportTool/csvExport.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "reportTool/stagedDirectory.h"

namespace fs = std::filesystem;

namespace {

// year,country,variable,value,status and the line end.
std::string rowText(const ReportValue& value, const std::string& status) {
  std::string row = std::to_string(value.year);
  row.append(",").append(countryIds[value.country]).append(",").append(variableName(value));
  // The full-precision text wins when there is one; otherwise the text printed in the report is
  // used.
  row.append(",").append(value.fullText.empty() ? value.text : value.fullText).append(",").append(status);
  return row + '\n';
}

// Closing flushes the buffered rows, so a full disk may show only here; testing the stream before
// the close would miss it.
void finish(std::ofstream& out, const fs::path& file) {
  out.close();
  if (!out) {
    throw std::runtime_error("cannot write " + file.string() + ": " + std::strerror(errno));
  }
}

std::ofstream openCsv(const fs::path& file) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) {
    throw std::runtime_error("cannot create " + file.string() + ": " + std::strerror(errno));
  }
  return out;
}

}  // namespace

std::string reportStem(const ReportLayout& layout) {
  std::string_view name = layout.fileName;
  if (name.ends_with(".txt")) {
    name.remove_suffix(4);
  }
  return std::string(name);
}

std::vector<std::string> writeCsvFiles(const std::vector<ReportValues>& reports, const std::string& status,
                                       const fs::path& directory) {
  std::vector<std::string> names = {"all.csv"};
  fs::path allFile = directory / names[0];
  std::ofstream all = openCsv(allFile);
  all << "report,year,country,variable,value,status\n";
  for (const ReportValues& report : reports) {
    std::string stem = reportStem(*report.layout);
    names.push_back(stem + ".csv");
    fs::path file = directory / names.back();
    std::ofstream out = openCsv(file);
    out << "year,country,variable,value,status\n";
    for (const ReportValue& value : report.values) {
      // The row is built once for both files, so they cannot disagree on a value.
      const std::string row = rowText(value, status);
      out << row;
      all << stem << ',' << row;
    }
    finish(out, file);
  }
  finish(all, allFile);
  return names;
}

size_t exportRunCsv(const Run& run) {
  StagedDirectory staged = stageDirectory(run.directory / "csv");
  try {
    // The argument is evaluated first, so the commit starts only once every file is written and
    // closed.
    commitFiles(staged, writeCsvFiles(run.reports, statusText(run.status), staged.temporary));
  } catch (...) {
    discardDirectory(staged);
    throw;
  }
  size_t rows = 0;
  for (const ReportValues& report : run.reports) {
    rows += report.values.size();
  }
  return rows;
}
