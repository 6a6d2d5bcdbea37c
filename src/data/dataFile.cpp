#include "data/dataFile.h"

#include "data/csvText.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "run/runFiles.h"

namespace {

constexpr size_t numberRoom = 32;  // the shortest text of a double has at most 24 characters
constexpr size_t prefixRoom = 16;  // "year,country"
// A row is put together from blocks of fixed length (which the compiler
// copies in a few moves), each then cut back to its own length.
constexpr size_t rowRoom = prefixRoom + DataRecorder::nameRoom + numberRoom + 1;

// The name as read from the input, without the blanks that fill it to its
// fixed length.
std::string_view trimmedName(const std::string& name) {
  std::string_view text = name;
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

DataRecorder::DataRecorder(AgeSet ages)
    : values_(variables().size()), taken_(variables().size()), byMoment_(runMomentCount) {
  const auto all = variables();
  for (size_t i = 0; i < all.size(); ++i) {
    if (inSelection(all[i], ages)) selected_.push_back(i);
    for (int k = 0; k <= countryCount; ++k) {
      if (inSelection(all[i], ages) && hasRowFor(all[i].scope, k)) {
        byMoment_[static_cast<size_t>(all[i].moment)].push_back({i, k});
      }
    }
    const std::string_view name = all[i].name;
    if (name.size() + 2 > nameRoom) throw std::logic_error("variable name too long: " + std::string(name));
    NameText& text = names_.emplace_back();
    text.text[0] = ',';
    std::copy(name.begin(), name.end(), text.text.begin() + 1);
    text.text[name.size() + 1] = ',';
    text.length = name.size() + 2;
  }
}

DataRecorder::~DataRecorder() {
  for (ReportFile* file : {&data_, &countries_}) {
    if (file->handle != nullptr) std::fclose(file->handle);
  }
}

std::array<OutputFile, 2> DataRecorder::outputFiles() {
  return {{{&data_, "data.csv"}, {&countries_, "countries.csv"}}};
}

// A stop before the first year still leaves a data file with its header.
void DataRecorder::writeHeaderOnce() {
  if (headerWritten_ || data_.handle == nullptr) return;
  headerWritten_ = true;
  writeText(data_, "year,country,variable,value\n");
}

bool DataRecorder::watches(RunMoment moment) const {
  return moment == RunMoment::startUp || moment == RunMoment::yearEnd ||
         !byMoment_[static_cast<size_t>(moment)].empty();
}

void DataRecorder::observe(RunMoment moment, const ModelState& state, int country) {
  if (moment == RunMoment::startUp) {
    writeHeaderOnce();
    writeCountries(state);
    return;
  }
  year_ = state.year;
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
  // Not again for this year, should a write fail and the stop write out
  // what is left: the file keeps a start of its rows.
  anyTaken_ = false;
  for (int k = 0; k <= countryCount; ++k) {
    char prefix[prefixRoom] = {};
    char* prefixEnd = std::to_chars(prefix, prefix + 4, year_).ptr;
    *prefixEnd++ = ',';
    const std::string_view id = countryId(k);
    prefixEnd = std::copy(id.begin(), id.end(), prefixEnd);
    const auto prefixLength = static_cast<size_t>(prefixEnd - prefix);
    for (const size_t i : selected_) {
      if (!taken_[i][k]) continue;
      taken_[i][k] = false;
      char* at = roomFor(data_, rowRoom);
      std::memcpy(at, prefix, prefixRoom);
      at += prefixLength;
      std::memcpy(at, names_[i].text.data(), nameRoom);
      at += names_[i].length;
      at = std::to_chars(at, at + numberRoom, values_[i][k]).ptr;
      *at++ = '\n';
      keepWritten(data_, at);
    }
  }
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
  writeHeaderOnce();
  writeYear();
  closeReportFile(data_);
  closeReportFile(countries_);
}

void DataRecorder::flushQuietly() {
  try {
    writeHeaderOnce();
    writeYear();
  } catch (...) {
    // The run is stopping for its own reason; that one is reported.
  }
  for (ReportFile* file : {&data_, &countries_}) keepWholeLines(*file);
}
