#include "data/dataFile.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "model/year.h"
#include "run/runFiles.h"

namespace {

constexpr int momentCount = static_cast<int>(RunMoment::yearEnd) + 1;
constexpr size_t numberRoom = 32;  // the shortest text of a double has at most 24 characters

// A name as a CSV field: quoted when it holds a comma, a quote or a line
// break, with its quotes doubled.
std::string csvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

// The name as read from the input, without the blanks that fill it to its
// fixed length.
std::string_view trimmedName(const std::string& name) {
  std::string_view text = name;
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

DataRecorder::DataRecorder(const std::string& directory)
    : values_(variables().size()), taken_(variables().size()), byMoment_(momentCount) {
  createReportFile(data_, pathIn(directory, "data.csv"));
  createReportFile(countries_, pathIn(directory, "countries.csv"));
  writeText(data_, "year,country,variable,value\n");
  const auto all = variables();
  size_t longestName = 0;
  for (size_t i = 0; i < all.size(); ++i) {
    for (int k = 0; k <= countryCount; ++k) {
      if (hasRowFor(all[i].scope, k)) byMoment_[static_cast<size_t>(all[i].moment)].push_back({i, k});
    }
    std::string& name = names_.emplace_back(1, ',');
    name.append(all[i].name);
    name += ',';
    longestName = std::max(longestName, names_.back().size());
  }
  maxRowLength_ = 32 + longestName + numberRoom + 1;  // year,country + name + value + \n
  rows_.resize(all.size() * (countryCount + 1) * maxRowLength_);
}

DataRecorder::~DataRecorder() {
  for (ReportFile* file : {&data_, &countries_}) {
    if (file->handle != nullptr) std::fclose(file->handle);
  }
}

void DataRecorder::observe(RunMoment moment, const ModelState& state, int country) {
  if (moment == RunMoment::startUp) {
    writeCountries(state);
    return;
  }
  const auto all = variables();
  for (const auto& [index, k] : byMoment_[static_cast<size_t>(moment)]) {
    // The stocks are taken country by country, each just before it invests.
    if (moment == RunMoment::stocksEntry && k != country) continue;
    values_[index][k] = all[index].value(state, k);
    taken_[index][k] = true;
    anyTaken_ = true;
  }
  if (moment == RunMoment::yearEnd) writeYear();
}

// The rows of the year: the world's, then each country's, each in the order
// of the dictionary.
void DataRecorder::writeYear() {
  if (!anyTaken_) return;
  const auto all = variables();
  char* at = rows_.data();
  for (int k = 0; k <= countryCount; ++k) {
    char prefix[32];
    char* prefixEnd = std::to_chars(prefix, prefix + 16, year).ptr;
    *prefixEnd++ = ',';
    const std::string_view id = countryId(k);
    prefixEnd = std::copy(id.begin(), id.end(), prefixEnd);
    const auto prefixLength = static_cast<size_t>(prefixEnd - prefix);
    for (size_t i = 0; i < all.size(); ++i) {
      if (!taken_[i][k]) continue;
      taken_[i][k] = false;
      std::memcpy(at, prefix, prefixLength);
      at += prefixLength;
      const std::string& name = names_[i];
      std::memcpy(at, name.data(), name.size());
      at += name.size();
      at = std::to_chars(at, at + numberRoom, values_[i][k]).ptr;
      *at++ = '\n';
    }
  }
  anyTaken_ = false;
  writeText(data_, std::string_view(rows_.data(), static_cast<size_t>(at - rows_.data())));
}

void DataRecorder::writeCountries(const ModelState& state) {
  std::string rows = "id,name,incomeGroup\n";
  for (int k = 1; k <= countryCount; ++k) {
    rows += countryId(k);
    rows += ',';
    rows += csvField(trimmedName(state.countries[k].name));
    rows += ',';
    rows += incomeGroup(k);
    rows += '\n';
  }
  writeText(countries_, rows);
}

void DataRecorder::close() {
  writeYear();
  closeReportFile(data_);
  closeReportFile(countries_);
}

void DataRecorder::flushQuietly() {
  try {
    writeYear();
  } catch (...) {
    // The run is stopping for its own reason; that one is reported.
  }
  for (ReportFile* file : {&data_, &countries_}) keepWholeLines(*file);
}
