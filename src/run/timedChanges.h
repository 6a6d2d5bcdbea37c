// Changes of input values from a later year on: at the start of each year,
// before any step reads its inputs, the changes of that year are made to the
// run's state, as a step or along a linear path.
#pragma once

#include <array>
#include <vector>

#include "model/inputTable.h"
#include "model/timedChange.h"
#include "run/modelState.h"

// Where the run keeps the value of one input: the first field is the value
// in force, the others its copies (the world's production values in every
// country record, a technology or human capital that every sector holds).
struct StateFields {
  std::array<double*, countryCount + 1> field{};
  int count = 0;
};
StateFields stateFieldsOf(ModelState& s, InputSection section, int country, int index);

// The changes of a run with the values they start from (kept in their first
// year, for the years of a path). A later change of the same input replaces
// an earlier one from its first year on, whichever of the two starts first:
// the earlier one is made only in its years before that.
class TimedSchedule {
 public:
  TimedSchedule() = default;
  explicit TimedSchedule(std::vector<TimedChange> changes);
  const std::vector<TimedChange>& changes() const { return changes_; }

  // Makes the changes whose years in force hold `year`, in the order given.
  void applyAt(ModelState& s, int year);

 private:
  std::vector<TimedChange> changes_;
  std::vector<int> lastYearMade_;  // of each change: its last year, or the year before a later change
  std::vector<std::array<double, countryCount + 1>> startValues_;
};

// Whether two changes change the same input.
inline bool changeSameInput(const TimedChange& a, const TimedChange& b) {
  return a.section == b.section && a.country == b.country && a.index == b.index;
}

// The value of a change in `year` (firstYear <= year <= lastYear) for a
// field that held `start` before firstYear: the target in lastYear exactly.
double timedValue(const TimedChange& change, double start, int year);

inline void applyTimedChanges(ModelState& s, int year, TimedSchedule& schedule) {
  if (!schedule.changes().empty()) schedule.applyAt(s, year);
}
