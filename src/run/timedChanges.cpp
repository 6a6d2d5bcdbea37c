#include "run/timedChanges.h"

#include <algorithm>

namespace {

void add(StateFields& fields, double& field) { fields.field[fields.count++] = &field; }

void worldFields(ModelState& s, int index, StateFields& f) {
  Countries& c = s.countries;
  // A production value of the world is copied into every country record.
  const auto everyCountry = [&](double& world, auto member) {
    add(f, world);
    for (int k = 1; k <= countryCount; ++k) add(f, member(c[k]));
  };
  using R = CountryRecord;
  switch (index) {
    case worldInput::industryProductivity:
      return everyCountry(s.worldProduction.worldIndustryProductivity, [](R& x) -> double& { return x.industry.productivity; });
    case worldInput::serviceProductivity:
      return everyCountry(s.worldProduction.worldServiceProductivity, [](R& x) -> double& { return x.service.productivity; });
    case worldInput::resourceProductivity:
      return everyCountry(s.worldProduction.worldResourceProductivity, [](R& x) -> double& { return x.resourceProductivity; });
    case worldInput::industryLabourExponent:
      return everyCountry(s.worldProduction.worldIndustryLabourExponent, [](R& x) -> double& { return x.industry.labourExponent; });
    case worldInput::industryCapitalExponent:
      return everyCountry(s.worldProduction.worldIndustryCapitalExponent, [](R& x) -> double& { return x.industry.capitalExponent; });
    case worldInput::industryResourceExponent:
      return everyCountry(s.worldProduction.worldIndustryResourceExponent, [](R& x) -> double& { return x.industry.resourceExponent; });
    case worldInput::serviceLabourExponent:
      return everyCountry(s.worldProduction.worldServiceLabourExponent, [](R& x) -> double& { return x.service.labourExponent; });
    case worldInput::serviceCapitalExponent:
      return everyCountry(s.worldProduction.worldServiceCapitalExponent, [](R& x) -> double& { return x.service.capitalExponent; });
    case worldInput::serviceResourceExponent:
      return everyCountry(s.worldProduction.worldServiceResourceExponent, [](R& x) -> double& { return x.service.resourceExponent; });
    case worldInput::resourceLabourExponent:
      return everyCountry(s.worldProduction.worldResourceLabourExponent, [](R& x) -> double& { return x.resourceLabourExponent; });
    case worldInput::resourceCapitalExponent:
      return everyCountry(s.worldProduction.worldResourceCapitalExponent, [](R& x) -> double& { return x.resourceCapitalExponent; });
    case worldInput::servicePrice: return add(f, s.prices.servicePrice);
    case worldInput::industryPrice: return add(f, s.prices.industryPrice);
    case worldInput::resourcePrice: return add(f, s.prices.resourcePrice);
    case worldInput::depreciationRate: return add(f, s.depreciationRate);
  }
}

void countryFields(CountryRecord& x, int index, StateFields& f) {
  switch (index) {
    case countryInput::technology:
      add(f, x.service.technology);
      return add(f, x.industry.technology);
    case countryInput::resourceTechnology: return add(f, x.resourceTechnology);
    case countryInput::humanCapital:
      add(f, x.service.humanCapital);
      add(f, x.industry.humanCapital);
      return add(f, x.resourceHumanCapital);
    case countryInput::resourceReserve: return add(f, x.resourceReserve);
    case countryInput::resourceExperience: return add(f, x.resourceExperience);
    case countryInput::resourceExperienceExponent: return add(f, x.resourceExperienceExponent);
    case countryInput::wageRate: return add(f, x.wageRate);
    case countryInput::rentRate: return add(f, x.rentRate);
    case countryInput::serviceCapital: return add(f, x.service.capital);
    case countryInput::industryCapital: return add(f, x.industry.capital);
    case countryInput::resourceCapital: return add(f, x.resourceCapital);
    case countryInput::educationShare: return add(f, x.educationShare);
    case countryInput::interestRate: return add(f, x.interestRate);
    case countryInput::environmentCapacity: return add(f, x.environmentCapacity);
  }
}

void populationFields(CountryRecord& x, int index, StateFields& f) {
  double* const rates[] = {
      &x.fertility15to19, &x.fertility20to29, &x.fertility30to34, &x.fertility35to39,
      &x.fertility40to49, &x.mortality0,      &x.mortality1to4,   &x.mortality5to14,
      &x.mortality15to29, &x.mortality30to39, &x.mortality40to49, &x.mortality50to59,
      &x.mortality60to64, &x.mortality65to69, &x.mortality70to74, &x.mortality75to79,
      &x.mortality80plus};
  if (index == populationInput::elderlyParticipation) return add(f, x.elderlyParticipation);
  if (index >= populationInput::fertility15to19 && index <= populationInput::mortality80plus) {
    add(f, *rates[index - populationInput::fertility15to19]);
  }
  // The population and its age shares exist only at the start: no field.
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
    case InputSection::country: countryFields(s.countries[country], index, fields); break;
    case InputSection::population: populationFields(s.countries[country], index, fields); break;
  }
  return fields;
}

double timedValue(const TimedChange& change, double start, int year) {
  const double target = change.scales ? start * change.number : change.number;
  if (year >= change.lastYear) return target;
  const double steps = change.lastYear - change.firstYear + 1;
  const double taken = year - change.firstYear + 1;
  return start + (target - start) * taken / steps;
}

TimedSchedule::TimedSchedule(std::vector<TimedChange> changes)
    : changes_(std::move(changes)), lastYearMade_(changes_.size()), startValues_(changes_.size()) {
  for (size_t i = 0; i < changes_.size(); ++i) {
    lastYearMade_[i] = changes_[i].lastYear;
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
      if (year == change.firstYear) startValues_[i][j] = *fields.field[j];
      *fields.field[j] = timedValue(change, startValues_[i][j], year);
    }
    updateDerivedValues(s, change);
  }
}
