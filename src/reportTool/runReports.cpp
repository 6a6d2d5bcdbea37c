/*
 * Turns a run directory into one Run by layering sources, where each later source may override an
 * earlier one. readRun reads the reports first, since their years alone decide the status. It then
 * settles the countries' names, and last lets data.csv replace the rounded values, but only if it
 * agrees with every reported value it can be checked against. The population bands are taken from
 * the same text, and only after that check has passed. The CSV text is parsed through views, so
 * the buffer has to outlive the parsing.
 */
#include "reportTool/runReports.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <sstream>
#include <stdexcept>
#include <tuple>

#include "data/csvText.h"
#include "data/variables.h"
#include "reports/reportFile.h"

namespace fs = std::filesystem;

namespace {

// The last year a report of this layout holds in a complete run.
int scheduledLastYear(const ReportLayout& layout) {
  // The integer division drops a last step that would pass finalYear: with a first year of 3, a
  // step of 5 and a final year of 20 this is 3 + 17 / 5 * 5 = 18.
  return layout.firstYear + (finalYear - layout.firstYear) / layout.yearStep * layout.yearStep;
}

// The names of countries.csv (columns id and name, in any order) by index;
// an id it does not know is ignored.
void readCountryNames(const fs::path& file, std::array<std::string, countryIds.size()>& names) {
  // Names already in `names` stay unless a row replaces them: an empty file, a short row or an
  // empty name changes nothing.
  std::istringstream text(readRegularFile(file));
  std::string line;
  if (!std::getline(text, line)) {
    return;
  }
  std::vector<std::string> header = splitCsvLine(line);
  // A column that is not found gives header.size(), which the check below relies on.
  auto column = [&](std::string_view name) {
    return static_cast<size_t>(std::find(header.begin(), header.end(), name) - header.begin());
  };
  size_t idColumn = column("id");
  size_t nameColumn = column("name");
  if (idColumn == header.size() || nameColumn == header.size()) {
    throw ReportFileError(file.string() + ": the header names no columns id and name");
  }
  while (std::getline(text, line)) {
    std::vector<std::string> fields = splitCsvLine(line);
    if (fields.size() <= std::max(idColumn, nameColumn) || fields[nameColumn].empty()) {
      continue;
    }
    // Starts at 1, so the name of the world (index 0) cannot be changed by the file.
    for (size_t c = 1; c < names.size(); ++c) {
      if (fields[idColumn] == countryIds[c]) {
        names[c] = fields[nameColumn];
      }
    }
  }
}

// The report's text of a value, rounded as the writers round it.
std::string roundedAsReported(double value, const FieldLayout& field) {
  char text[realTextCapacity];
  std::string_view written(text, formatRealInto(text, value, field.width, field.decimals));
  // The writer pads on the left to the field's width, while ReportValue::text has no padding, so
  // the blanks go before the two are compared. The min turns the npos of an all-blank text into an
  // empty result instead of an out-of-range substr.
  return std::string(written.substr(std::min(written.size(), written.find_first_not_of(' '))));
}

}  // namespace

std::string_view variableName(const ReportValue& value) {
  const Variable* variable = value.field == nullptr ? nullptr : variableOfReportField(*value.field);
  return variable == nullptr ? value.variable : variable->name;
}

// Works in two passes, so that a refusal halfway leaves no report with a mix of rounded and full
// values: every value is looked up and checked first, and the reports are written to only when all
// have passed. The map's keys and values are views into `dataText`.
std::string applyDataFile(std::vector<ReportValues>& reports, std::string_view dataText) {
  // (variable, year, country) -> the value's text.
  std::map<std::tuple<std::string_view, int, int>, std::string_view> data;
  size_t start = dataText.find('\n');
  if (dataText.substr(0, start) != "year,country,variable,value") {
    return "its header is not year,country,variable,value";
  }
  int line = 1;
  while (start != std::string_view::npos && start + 1 < dataText.size()) {
    size_t end = dataText.find('\n', start + 1);
    std::string_view row = dataText.substr(start + 1, end == std::string_view::npos ? end : end - start - 1);
    start = end;
    ++line;
    size_t first = row.find(',');
    size_t second = row.find(',', first + 1);
    size_t third = row.find(',', second + 1);
    int year = 0;
    int country = third == std::string_view::npos ? -1 : countryIndexOf(row.substr(first + 1, second - first - 1));
    if (country < 0 || std::from_chars(row.data(), row.data() + first, year).ec != std::errc()) {
      return "line " + std::to_string(line) + " is not year,country,variable,value";
    }
    // A later row with the same variable, year and country replaces the earlier one.
    data[{row.substr(second + 1, third - second - 1), year, country}] = row.substr(third + 1);
  }
  struct Update {
    ReportValue* value;
    double full;
    std::string_view text;
  };
  // The pointers stay valid because no vector of values grows or shrinks before the updates are
  // applied.
  std::vector<Update> updates;
  for (ReportValues& report : reports) {
    for (ReportValue& value : report.values) {
      const Variable* variable = value.field == nullptr ? nullptr : variableOfReportField(*value.field);
      if (variable == nullptr) {
        continue;
      }
      // A world variable is looked up under country 0, whatever country the report's value
      // carries.
      int country = variable->scope == VariableScope::world ? 0 : value.country;
      auto found = data.find({variable->name, value.year, country});
      if (found == data.end()) {
        return "it has no " + std::string(variable->name) + " of " + std::string(countryIds[country]) +
               " in year " + std::to_string(value.year);
      }
      double full = 0;
      std::string_view text = found->second;
      auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), full);
      // The number must fill the whole cell and round to exactly the text in the report; a single
      // mismatch rejects the file. With two decimals, 3.14159 agrees with a reported 3.14 but not
      // with 3.15.
      if (error != std::errc() || end != text.data() + text.size() ||
          roundedAsReported(full, *value.field) != value.text) {
        return "its " + std::string(variable->name) + " of " + std::string(countryIds[country]) +
               " in year " + std::to_string(value.year) + " is " + std::string(text) + ", the report's " +
               value.text;
      }
      updates.push_back({&value, full, text});
    }
  }
  for (const Update& update : updates) {
    update.value->value = update.full;
    update.value->fullText = std::string(update.text);
  }
  return "";
}

decltype(Run::populationBands) populationBandsOf(std::string_view dataText) {
  constexpr std::string_view prefix = "populationBand.";
  using Bands = std::array<std::array<double, populationBandCount>, countryIds.size()>;
  std::map<int, Bands> bands;
  std::map<int, size_t> counts;
  for (size_t start = 0; start < dataText.size();) {
    size_t end = dataText.find('\n', start);
    if (end == std::string_view::npos) end = dataText.size();
    const std::string_view row = dataText.substr(start, end - start);
    start = end + 1;
    const size_t first = row.find(',');
    const size_t second = row.find(',', first + 1);
    const size_t third = row.find(',', second + 1);
    // Rows of other variables, the header among them, fail the prefix test and are skipped.
    if (third == std::string_view::npos || row.compare(second + 1, prefix.size(), prefix) != 0) continue;
    const std::string_view band = row.substr(second + 1 + prefix.size(), third - second - 1 - prefix.size());
    int from = 0, year = 0;
    double value = 0;
    const int country = countryIndexOf(row.substr(first + 1, second - first - 1));
    // The band's starting age gives its index: 0 goes to 0, 75 to 15 and 80 to 16, the last; 85
    // would give 17 and is skipped. Country 0, the world, is skipped too.
    if (country < 1 || std::from_chars(row.data(), row.data() + first, year).ec != std::errc() ||
        std::from_chars(band.data(), band.data() + band.size(), from).ec != std::errc() || from % 5 != 0 ||
        from / 5 >= static_cast<int>(populationBandCount) ||
        std::from_chars(row.data() + third + 1, row.data() + row.size(), value).ec != std::errc()) {
      continue;
    }
    bands[year][static_cast<size_t>(country)][static_cast<size_t>(from / 5)] = value;
    ++counts[year];
  }
  for (const auto& [year, count] : counts) {
    // A full year has 17 bands for each of the countries without the world, 17 * 7 = 119 rows; a
    // year with any other count is dropped whole.
    if (count != populationBandCount * (countryIds.size() - 1)) bands.erase(year);
  }
  return bands;
}

std::string statusText(const RunStatus& status) {
  return status.complete ? "complete" : "stopped in year " + std::to_string(status.stopYear);
}

RunStatus judgeRun(const std::vector<ReportValues>& reports, const std::string& runName) {
  RunStatus status;
  bool anyValue = false;
  int yearlyFirst = finalYear + 1;
  int yearlyLast = 0;
  for (const ReportValues& report : reports) {
    // An empty report counts as ending in year 0, which is below any scheduled year and so marks
    // the run as stopped.
    int last = report.values.empty() ? 0 : report.values.back().year;
    anyValue = anyValue || !report.values.empty();
    int scheduled = scheduledLastYear(*report.layout);
    if (last < scheduled) {
      status.complete = false;
      status.problems.push_back(std::string(report.layout->fileName) +
                                (last == 0 ? " is empty" : " ends in year " + std::to_string(last)));
    }
    // Only yearly reports can date the stop; one with a longer step may end years earlier without
    // anything missing.
    if (report.layout->yearStep == 1) {
      yearlyFirst = std::min(yearlyFirst, last);
      yearlyLast = std::max(yearlyLast, last);
    }
  }
  if (!anyValue) {
    throw ReportFileError("the reports of " + runName + " are all empty: the run wrote no year");
  }
  status.lastYear = yearlyFirst;
  // If yearly reports end in 1989 and 1990, the run stopped while writing 1990 and lastYear is
  // 1989; if all end in 1990, it stopped in 1991. The cap at finalYear matters when the yearly
  // reports are full and only one with a longer step is short.
  if (!status.complete) {
    // Reports of equal length end with a whole year: the stop came in the next.
    status.stopYear = yearlyFirst == yearlyLast ? std::min(yearlyLast + 1, finalYear) : yearlyLast;
  }
  return status;
}

// The result refers into `run.reports` and is valid only as long as they are.
const ReportValues& reportOf(const Run& run, std::string_view fileName) {
  for (const ReportValues& report : run.reports) {
    if (report.layout->fileName == fileName) {
      return report;
    }
  }
  throw std::logic_error("no layout for " + std::string(fileName));
}

Run readRun(const fs::path& directory) {
  Run run;
  run.directory = directory;
  run.reports = readRunReports(directory);
  run.status = judgeRun(run.reports, directory.string());
  // Names are filled from the weakest source to the strongest: ids, then the reports, then
  // countries.csv.
  for (size_t c = 0; c < run.countryNames.size(); ++c) {
    run.countryNames[c] = std::string(countryIds[c]);
  }
  for (const ReportValues& report : run.reports) {
    for (size_t c = 1; c < run.countryNames.size(); ++c) {
      if (!report.countryNames[c].empty()) {
        run.countryNames[c] = report.countryNames[c];
      }
    }
  }
  // With an error code, exists() returns false on failure instead of throwing, so an optional file
  // that cannot be examined counts as absent.
  std::error_code error;
  if (fs::exists(directory / "countries.csv", error)) {
    readCountryNames(directory / "countries.csv", run.countryNames);
  }
  if (fs::exists(directory / "data.csv", error)) {
    const std::string dataText = readRegularFile(directory / "data.csv");
    // A mismatch is not an error: the run keeps its rounded values and dataProblem says why.
    std::string problem = applyDataFile(run.reports, dataText);
    run.fullPrecision = problem.empty();
    if (run.fullPrecision) run.populationBands = populationBandsOf(dataText);
    if (!problem.empty()) {
      run.dataProblem = (directory / "data.csv").string() + " does not match the reports (" + problem +
                        "), so the reports' rounded values are used";
    }
  }
  return run;
}

std::string validUtf8(std::string_view text) {
  std::string result;
  size_t i = 0;
  while (i < text.size()) {
    auto byte = static_cast<unsigned char>(text[i]);
    // The high bits of the first byte give the sequence's length; 0 marks a byte that cannot start
    // one, such as a stray continuation byte.
    size_t length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : (byte >> 3) == 0x1E ? 4 : 0;
    bool valid = length > 0 && i + length <= text.size();
    for (size_t k = 1; valid && k < length; ++k) {
      valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    }
    if (valid && length > 1) {
      // Overlong forms, surrogates and code points above U+10FFFF.
      auto next = static_cast<unsigned char>(text[i + 1]);
      // The second byte is safe to read here, as the sequence has been found to fit in the text.
      valid = !(byte == 0xC0 || byte == 0xC1) && !(byte == 0xE0 && next < 0xA0) && !(byte == 0xED && next >= 0xA0) &&
              !(byte == 0xF0 && next < 0x90) && !(byte == 0xF4 && next >= 0x90) && byte <= 0xF4;
    }
    if (valid) {
      result.append(text.substr(i, length));
      i += length;
    } else {
      result += '?';
      ++i;
    }
  }
  return result;
}
