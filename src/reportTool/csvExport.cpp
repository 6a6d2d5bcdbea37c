#include "reportTool/csvExport.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "reportTool/stagedDirectory.h"

namespace fs = std::filesystem;

namespace {

void writeRow(std::ofstream& out, const ReportValue& value) {
  out << value.year << ',' << reportCountryNames[value.country] << ',' << value.variable << ','
      << value.text << '\n';
}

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

void writeCsvFiles(const std::vector<ReportValues>& reports, const fs::path& directory) {
  fs::path allFile = directory / "all.csv";
  std::ofstream all = openCsv(allFile);
  all << "report,year,country,variable,value\n";
  for (const ReportValues& report : reports) {
    std::string stem = reportStem(*report.layout);
    fs::path file = directory / (stem + ".csv");
    std::ofstream out = openCsv(file);
    out << "year,country,variable,value\n";
    for (const ReportValue& value : report.values) {
      writeRow(out, value);
      all << stem << ',';
      writeRow(all, value);
    }
    finish(out, file);
  }
  finish(all, allFile);
}

size_t exportRunCsv(const fs::path& runDirectory) {
  std::vector<ReportValues> reports = readRunReports(runDirectory);
  StagedDirectory staged = stageDirectory(runDirectory / "csv");
  try {
    writeCsvFiles(reports, staged.temporary);
    commitDirectory(staged);
  } catch (...) {
    discardDirectory(staged);
    throw;
  }
  size_t rows = 0;
  for (const ReportValues& report : reports) {
    rows += report.values.size();
  }
  return rows;
}
