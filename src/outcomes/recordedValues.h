// The values of one run that outcomes are computed from, by variable, country
// and year: those a VariableCollector took, or the rows of a data file.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string_view>

#include "data/variableCollector.h"
#include "data/variables.h"
#include "model/countryIds.h"
#include "model/finalYear.h"

class RecordedValues {
 public:
  virtual ~RecordedValues() = default;
  // The value of `variable` for country index `country` (0 = world) in
  // `year`; none when the run recorded none.
  virtual std::optional<double> value(const Variable& variable, int country, int year) const = 0;
};

// The values a collector kept as the run went.
class CollectedValues final : public RecordedValues {
 public:
  explicit CollectedValues(const VariableCollector& collector) : collector_(collector) {}
  std::optional<double> value(const Variable& variable, int country, int year) const override {
    return collector_.value(variable.name, country, year);
  }

 private:
  const VariableCollector& collector_;
};

// Values added one by one: the rows of a run's data file.
class ValueTable final : public RecordedValues {
 public:
  void add(const Variable& variable, int country, int year, double value);
  std::optional<double> value(const Variable& variable, int country, int year) const override;

  // The rows of data-file text (year,country,variable,value, a header line
  // first) of the variables the table is asked for; rows that are no such
  // row are passed over.
  static ValueTable fromDataFile(std::string_view text);
  // Adds one row of the data file (year,country,variable,value); false for
  // a line that is no such row.
  bool addDataRow(std::string_view line);

 private:
  using Years = std::array<std::optional<double>, finalYear + 1>;
  std::map<const Variable*, std::array<Years, countryCount + 1>> values_;
};
