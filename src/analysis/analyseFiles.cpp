#include "analysis/analyseFiles.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <set>
#include <string_view>

#include "data/csvText.h"
#include "running/ensembleDirectory.h"

namespace fs = std::filesystem;

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// Reads a table line by line, naming its file and line in every error. An
// ensemble that is running appends to its results files as runs end: a
// last line without its line end is one being written, and a reader of
// such a file leaves it out (it is the torn tail).
class TableReader {
 public:
  enum class Tail { kept, tornLeftOut };

  explicit TableReader(const fs::path& file, Tail tail = Tail::tornLeftOut)
      : file_(file), in_(file), tail_(tail) {
    if (!in_) {
      throw EnsembleFileError("cannot read " + file.string());
    }
  }

  // The next line that is not blank, without its line end; false at the end.
  bool nextLine(std::string_view& line) {
    while (std::getline(in_, line_)) {
      ++lineNumber_;
      if (in_.eof() && tail_ == Tail::tornLeftOut) {
        tornTail_ = line_;
        return false;
      }
      if (!line_.empty() && line_.back() == '\r') {
        line_.pop_back();
      }
      if (!line_.empty()) {
        line = line_;
        return true;
      }
    }
    if (in_.bad()) {
      throw EnsembleFileError("cannot read " + file_.string());
    }
    return false;
  }

  // The next line's fields; false at the end.
  bool next(std::vector<std::string>& fields) {
    std::string_view line;
    if (!nextLine(line)) {
      return false;
    }
    fields = splitCsvLine(line);
    return true;
  }

  // The header, which must start with `expected`.
  std::vector<std::string> header(const std::vector<std::string>& expected) {
    std::vector<std::string> fields;
    if (!next(fields)) {
      fail("is empty");
    }
    if (fields.size() < expected.size() || !std::equal(expected.begin(), expected.end(), fields.begin())) {
      std::string names;
      for (const std::string& name : expected) {
        names += (names.empty() ? "" : ",") + name;
      }
      fail("does not start with the header " + names);
    }
    return fields;
  }

  [[noreturn]] void fail(const std::string& what) const {
    throw EnsembleFileError(file_.string() + (lineNumber_ > 0 ? ":" + std::to_string(lineNumber_) : "") + ": " +
                            what);
  }

  template <typename Number>
  Number number(std::string_view text, const char* what) const {
    Number value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
      fail(std::string(what) + " '" + std::string(text) + "' is not a number");
    }
    return value;
  }

  double real(std::string_view text, const char* what) const {
    return text.empty() ? notANumber : number<double>(text, what);
  }

  // The last line left out for want of its line end; empty when there was none.
  const std::string& tornTail() const { return tornTail_; }

 private:
  fs::path file_;
  std::ifstream in_;
  Tail tail_;
  std::string line_;
  std::string tornTail_;
  int lineNumber_ = 0;
};

// The line ends in a file, read a megabyte at a time.
size_t lineCount(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<char> block(1 << 20);
  size_t lines = 0;
  while (in) {
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    lines += static_cast<size_t>(std::count(block.data(), block.data() + in.gcount(), '\n'));
  }
  return lines;
}

size_t rowOf(const TableReader& reader, const DesignTable& design, std::string_view runText) {
  long run = reader.number<long>(runText, "run");
  std::optional<size_t> row = design.rowOfRun.find(run);
  if (!row) {
    reader.fail("run " + std::to_string(run) + " is not in design.csv");
  }
  return *row;
}

}  // namespace

bool RunRows::add(long run) {
  if (others_.empty()) {
    if (inOrder_ == 0) first_ = run;
    if (run == first_ + static_cast<long>(inOrder_)) {
      ++inOrder_;
      return true;
    }
    if (find(run)) return false;
    for (size_t row = 0; row < inOrder_; ++row) others_.emplace(first_ + static_cast<long>(row), row);
  }
  return others_.emplace(run, others_.size()).second;
}

std::optional<size_t> RunRows::find(long run) const {
  if (!others_.empty()) {
    const auto row = others_.find(run);
    return row == others_.end() ? std::nullopt : std::optional<size_t>(row->second);
  }
  if (run >= first_ && run - first_ < static_cast<long>(inOrder_)) return static_cast<size_t>(run - first_);
  return std::nullopt;
}

DesignTable readDesignTable(const fs::path& file) {
  TableReader reader(file, TableReader::Tail::kept);  // written whole before any run
  std::vector<std::string> header = reader.header({"run", "block", "point"});
  DesignTable table;
  table.factorNames.assign(header.begin() + 3, header.end());
  if (table.factorNames.empty()) {
    reader.fail("has no factor columns");
  }
  // Columns as long as the lines, so that none grows to twice what it holds.
  const size_t lines = lineCount(file);
  table.runs.factors.assign(table.factorNames.size(), {});
  for (std::vector<double>& column : table.runs.factors) {
    column.reserve(lines);
  }
  table.runIds.reserve(lines);
  table.runs.block.reserve(lines);
  table.runs.point.reserve(lines);
  std::vector<std::string> fields;
  while (reader.next(fields)) {
    if (fields.size() != header.size()) {
      reader.fail("has " + std::to_string(fields.size()) + " fields, the header " + std::to_string(header.size()));
    }
    long run = reader.number<long>(fields[0], "run");
    const int block = reader.number<int>(fields[1], "block");
    const int point = reader.number<int>(fields[2], "point");
    for (size_t f = 3; f < fields.size(); ++f) {
      double value = reader.number<double>(fields[f], "factor value");
      if (!std::isfinite(value)) {
        reader.fail("factor value '" + fields[f] + "' is not finite");
      }
      table.runs.factors[f - 3].push_back(value);
    }
    if (!table.rowOfRun.add(run)) {
      reader.fail("run " + fields[0] + " appears twice");
    }
    table.runIds.push_back(run);
    table.runs.block.push_back(block);
    table.runs.point.push_back(point);
  }
  if (table.runs.empty()) {
    reader.fail("lists no runs");
  }
  return table;
}

std::vector<RunRecord> readStatusTable(const fs::path& file, const DesignTable& design) {
  TableReader reader(file);
  reader.header({"run", "status", "exit_code", "year"});
  std::vector<RunRecord> status(design.runs.size());
  std::vector<std::string> fields;
  while (reader.next(fields)) {
    if (fields.size() < 4) {
      reader.fail("has fewer than 4 fields");
    }
    RunRecord& run = status[rowOf(reader, design, fields[0])];
    static constexpr std::string_view known[] = {"completed", "stopped", "timeout", "crashed"};
    const auto name = std::find(std::begin(known), std::end(known), fields[1]);
    if (name == std::end(known)) {
      reader.fail("unknown status '" + fields[1] + "'");
    }
    // A run listed again counts by its first line, as for a resume, which
    // leaves the second out.
    if (run.status != "not run") {
      continue;
    }
    run.status = *name;
    run.exitCode = fields[2].empty() ? 0 : reader.number<int>(fields[2], "exit code");
    run.year = fields[3].empty() ? 0 : reader.number<int>(fields[3], "year");
  }
  // The run whose status line is being written, once the comma after its
  // number shows that number whole.
  const std::string& torn = reader.tornTail();
  if (torn.find(',') != std::string::npos) {
    const std::optional<size_t> row = design.rowOfRun.find(leadingRun(torn));
    if (row && status[*row].status == "not run") {
      status[*row].status = "incomplete";
    }
  }
  return status;
}

OutcomeTable readOutcomeTable(const fs::path& file, const DesignTable& design, const std::vector<RunRecord>& status,
                              const std::vector<std::string>& named) {
  TableReader reader(file);
  reader.header({"run", "outcome", "value"});
  OutcomeTable table;
  std::map<std::string, size_t> indexOf;
  // Whether a completed run has a line with a value, by outcome and row.
  std::vector<std::vector<char>> given;
  // Whether a run has had a line, by outcome and row.
  std::vector<std::vector<char>> seen;
  auto column = [&](const std::string& name) {
    auto [entry, added] = indexOf.try_emplace(name, table.names.size());
    if (added) {
      table.names.push_back(name);
      table.values.emplace_back(design.runs.size(), notANumber);
      given.emplace_back(design.runs.size(), 0);
      seen.emplace_back(design.runs.size(), 0);
    }
    return entry->second;
  };
  for (const std::string& name : named) {
    column(name);
  }
  std::vector<std::string> fields;
  while (reader.next(fields)) {
    if (fields.size() != 3) {
      reader.fail("has " + std::to_string(fields.size()) + " fields, not 3");
    }
    size_t row = rowOf(reader, design, fields[0]);
    size_t outcome = column(fields[1]);
    if (seen[outcome][row]++ > 0) {
      reader.fail("run " + fields[0] + " has a second value of " + fields[1] + " (each run's outcome is given once)");
    }
    if (status[row].status == "completed") {
      double value = reader.real(fields[2], "value");
      table.values[outcome][row] = std::isfinite(value) ? value : notANumber;
      given[outcome][row] = fields[2].empty() ? 0 : std::isfinite(value) ? 1 : 2;
    }
  }
  for (size_t o = 0; o < table.names.size(); ++o) {
    OutcomeLosses losses;
    for (size_t row = 0; row < status.size(); ++row) {
      if (status[row].status != "completed") {
        continue;
      }
      ++losses.completed;
      losses.nonFinite += given[o][row] == 2;
      losses.empty += given[o][row] == 0;
    }
    table.losses.push_back(losses);
  }
  return table;
}

namespace {

// Calls `each(key, row, year, value)` for every finite value of a wanted
// series of a completed run in data.csv, read once.
template <typename Each>
void forEachSeriesValue(const fs::path& file, const DesignTable& design, const std::vector<RunRecord>& status,
                        const std::vector<SeriesKey>& wanted, const Each& each) {
  TableReader reader(file);
  reader.header({"run", "year", "country", "variable", "value"});
  // The file is large and its lines rarely quoted: fields as views into the
  // line where it has no quote, compared with the few wanted series.
  std::string_view line;
  std::vector<std::string> quoted;
  std::string_view fields[5];
  while (reader.nextLine(line)) {
    size_t count = 0;
    if (line.find('"') == std::string_view::npos) {
      for (size_t start = 0;; ++count) {
        size_t comma = line.find(',', start);
        if (count < 5) {
          fields[count] = line.substr(start, comma - start);
        }
        if (comma == std::string_view::npos) {
          ++count;
          break;
        }
        start = comma + 1;
      }
    } else {
      quoted = splitCsvLine(line);
      count = quoted.size();
      for (size_t f = 0; f < std::min<size_t>(count, 5); ++f) {
        fields[f] = quoted[f];
      }
    }
    if (count != 5) {
      reader.fail("has " + std::string(count > 5 ? "more" : "fewer") + " than 5 fields");
    }
    auto entry = std::find_if(wanted.begin(), wanted.end(), [&](const SeriesKey& key) {
      return key.first == fields[3] && key.second == fields[2];
    });
    if (entry == wanted.end()) {
      continue;
    }
    const size_t row = rowOf(reader, design, fields[0]);
    if (status[row].status != "completed") {
      continue;
    }
    double value = reader.real(fields[4], "value");
    if (std::isfinite(value)) {
      each(*entry, row, reader.number<int>(fields[1], "year"), value);
    }
  }
}

}  // namespace

SeriesValues readDataSeries(const fs::path& file, const DesignTable& design, const std::vector<RunRecord>& status,
                            const std::vector<SeriesKey>& wanted) {
  SeriesValues series;
  for (const SeriesKey& key : wanted) {
    series[key];
  }
  forEachSeriesValue(file, design, status, wanted, [&](const SeriesKey& key, size_t, int year, double value) {
    series[key][year].push_back(value);
  });
  return series;
}

std::map<int, std::vector<double>> readSeriesByRun(const fs::path& file, const DesignTable& design,
                                                   const std::vector<RunRecord>& status, const SeriesKey& key) {
  std::map<int, std::vector<double>> years;
  forEachSeriesValue(file, design, status, {key}, [&](const SeriesKey&, size_t row, int year, double value) {
    auto [entry, added] = years.try_emplace(year);
    if (added) {
      entry->second.assign(design.runs.size(), notANumber);
    }
    entry->second[row] = value;
  });
  return years;
}
