/*
 * Finds the state fields behind an input and writes the values of timed changes into them. The
 * schedule settles on construction the last year in which each change is made. applyAt then keeps
 * the fields' values in a change's first year and computes the later years from them, so it must
 * see that first year before the others.
 */
#include "run/timedChanges.h"

#include <algorithm>

#include "model/inputFields.h"

namespace {

// The array has countryCount + 1 places, just enough for a world value and its copy in each
// country.
void add(StateFields& fields, double& field) { fields.field[fields.count++] = &field; }

void worldFields(ModelState& s, int index, StateFields& f) {
  const WorldFields& fields = worldFieldsOf(index);
  WorldParts world{s.worldProduction, s.prices, s.depreciationRate};
  add(f, fields.world(world));
  if (fields.copy == nullptr) return;
  // A production value of the world is copied into every country record.
  for (int k = 1; k <= countryCount; ++k) add(f, fields.copy(s.countries[k]));
}

void countryFields(CountryRecord& x, InputSection section, int index, StateFields& f) {
  const CountryFields& fields = countryFieldsOf(section, index);
  for (int i = 0; i < fields.count; ++i) add(f, fields.fields[i](x));
}

// Brings the values the start derives from a changed one up to date: the
// total capital of the three stocks, the labour force that counts the
// elderly who work.
void updateDerivedValues(ModelState& s, const TimedChange& change) {
  CountryRecord& x = s.countries[change.country];
  if (change.section == InputSection::country &&
      (change.index == countryInput::serviceCapital || change.index == countryInput::industryCapital ||
       change.index == countryInput::resourceCapital)) {
    x.totalCapital = x.industry.capital + x.service.capital + x.resourceCapital;
  }
  if (change.section == InputSection::population && change.index == populationInput::elderlyParticipation) {
    x.labourForce = x.pop65plus * x.elderlyParticipation + x.pop18to64;
  }
}

}  // namespace

StateFields stateFieldsOf(ModelState& s, InputSection section, int country, int index) {
  StateFields fields;
  switch (section) {
    case InputSection::world: worldFields(s, index, fields); break;
    case InputSection::country:
    case InputSection::population: countryFields(s.countries[country], section, index, fields); break;
  }
  return fields;
}

double timedValue(const TimedChange& change, double start, int year) {
  const double target = change.scales ? start * change.number : change.number;
  if (year >= change.lastYear) return target;
  // Both ends count, so the first year already takes a step: from 10 to 20 over years 5 to 8 there
  // are 4 steps, giving 12.5 in year 5, 15 in year 6 and, by the return above, 20 in year 8.
  const double steps = change.lastYear - change.firstYear + 1;
  const double taken = year - change.firstYear + 1;
  return start + (target - start) * taken / steps;
}

TimedSchedule::TimedSchedule(std::vector<TimedChange> changes)
    : changes_(std::move(changes)), lastYearMade_(changes_.size()), startValues_(changes_.size()) {
  for (size_t i = 0; i < changes_.size(); ++i) {
    lastYearMade_[i] = changes_[i].lastYear;
    // A path over years 10 to 20 with a later change from year 15 is made in years 10 to 14. With
    // a later change from year 8 its last year becomes 7, before its first, so applyAt skips it in
    // every year.
    for (size_t later = i + 1; later < changes_.size(); ++later) {
      if (changeSameInput(changes_[i], changes_[later])) {
        lastYearMade_[i] = std::min(lastYearMade_[i], changes_[later].firstYear - 1);
      }
    }
  }
}

void TimedSchedule::applyAt(ModelState& s, int year) {
  for (size_t i = 0; i < changes_.size(); ++i) {
    const TimedChange& change = changes_[i];
    if (year < change.firstYear || year > lastYearMade_[i]) continue;
    const StateFields fields = stateFieldsOf(s, change.section, change.country, change.index);
    for (int j = 0; j < fields.count; ++j) {
      // Each field keeps its own start, read from the state as the run has left it by now.
      if (year == change.firstYear) startValues_[i][j] = *fields.field[j];
      *fields.field[j] = timedValue(change, startValues_[i][j], year);
    }
    // Follows the writing, because the sums read the new values.
    updateDerivedValues(s, change);
  }
}
