// An observer of a run that keeps chosen variables of the dictionary in
// memory, by variable, country and year, and writes nothing.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "data/variables.h"
#include "model/finalYear.h"
#include "run/runObserver.h"

class VariableCollector final : public RunObserver {
 public:
  // Keeps the variables named (the data file's names, docs/variables.md),
  // each once; no names keeps every standard variable. The optional set
  // `ages` is kept as well. Throws std::invalid_argument for a name that is
  // no variable.
  explicit VariableCollector(std::span<const std::string_view> names = {},
                             AgeSet ages = AgeSet::none);

  void observe(RunMoment moment, const ModelState& state, int country) override;
  bool watches(RunMoment moment) const override;

  // The value of variable `name` for country index `country` (0 = world) in
  // `year`, as the data file has it: none when the variable is not kept, has
  // no row for the country, or the run did not reach the year.
  std::optional<double> value(std::string_view name, int country, int year) const;

  // One value kept.
  struct Row {
    int year;
    int country;  // 0 = world
    const Variable* variable;
    double value;
  };
  // Every value kept, in the data file's order: by year, then country, then
  // in the dictionary's order.
  std::vector<Row> rows() const;
  // Shows `visit` each value kept as a Row, in the same order, without
  // making the list.
  template <typename Visit>
  void forEachRow(Visit&& visit) const {
    for (int y = 1; y <= finalYear; ++y)
      for (int k = 0; k <= countryCount; ++k)
        for (const Kept& kept : kept_)
          if (kept.taken[k][y]) visit(Row{y, k, kept.variable, kept.values[k][y]});
  }

 private:
  struct Kept {
    const Variable* variable;
    // [country 0..7][year 1..finalYear]; element 0 of a country unused.
    std::array<std::array<double, finalYear + 1>, countryCount + 1> values{};
    std::array<std::array<bool, finalYear + 1>, countryCount + 1> taken{};
  };
  std::vector<Kept> kept_;  // in the dictionary's order
  // By RunMoment, the index in kept_ and the country of each value taken.
  std::vector<std::vector<std::pair<size_t, int>>> byMoment_;
};
