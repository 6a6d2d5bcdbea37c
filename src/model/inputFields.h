// Which field of the run's records each input feeds: one row a named input
// of the input table, the one place that says it. The readers fill the
// fields from it, and the changes made in later years find them there.
#pragma once

#include <array>

#include "model/countryRecord.h"
#include "model/inputTable.h"
#include "model/worldValues.h"

// A field of a record that holds an input's value.
template <typename Record>
using FieldOf = double& (*)(Record&);

// The world values as the run keeps them, in three places.
struct WorldParts {
  ProductionValues& production;
  WorldPrices& prices;
  double& depreciationRate;
};

// The field of a world input, and the copy of it that every country record
// holds (the production values; none for the prices and the depreciation
// rate).
struct WorldFields {
  FieldOf<WorldParts> world = nullptr;
  FieldOf<CountryRecord> copy = nullptr;
};

// The fields of a country record that hold a country or population input:
// the value in force and its copies (a technology or human capital that
// every sector holds). None for the name and the age shares, which the
// start reads otherwise.
struct CountryFields {
  std::array<FieldOf<CountryRecord>, 3> fields{};
  int count = 0;
};

const WorldFields& worldFieldsOf(int index);
// `section` is InputSection::country or InputSection::population.
const CountryFields& countryFieldsOf(InputSection section, int index);

// Sets every field of `fields` in `country` to `value`.
inline void setFields(const CountryFields& fields, CountryRecord& country, double value) {
  for (int i = 0; i < fields.count; ++i) fields.fields[i](country) = value;
}
