/*
 * Turns the index of an input into accessor functions that return a reference to the record field
 * holding its value. Three constant tables hold the accessors, and the two lookup functions at the
 * end hand out a reference to one row. The caller runs the accessors on its own WorldParts or
 * CountryRecord, so no values are kept here. Rows carry no name: their position ties them to the
 * definitions in inputTable.cpp, and the two must be reordered or extended together.
 */
#include "model/inputFields.h"

namespace {

using C = CountryRecord;
using W = WorldParts;

// Both fields have to be set: the sectors of a record hold their own productivity and exponents,
// so changing the world field alone leaves the countries on the old number. Rows written in plain
// braces have a null copy, which must be tested before it is called.
constexpr WorldFields production(FieldOf<W> world, FieldOf<C> copy) { return {world, copy}; }
// The count of 1 keeps setFields from calling the two null pointers that follow.
constexpr CountryFields one(FieldOf<C> field) { return {{field, nullptr, nullptr}, 1}; }

// Industry precedes service in the productivities and exponents but follows it in the prices, as
// in worldInputs. Two swapped rows still compile and send numbers to the wrong fields. So does a
// missing row, because std::array fills the remainder with null pointers.
const std::array<WorldFields, worldInput::count> worldTable = {{
    production([](W& w) -> double& { return w.production.worldIndustryProductivity; },
               [](C& x) -> double& { return x.industry.productivity; }),
    production([](W& w) -> double& { return w.production.worldServiceProductivity; },
               [](C& x) -> double& { return x.service.productivity; }),
    production([](W& w) -> double& { return w.production.worldResourceProductivity; },
               [](C& x) -> double& { return x.resourceProductivity; }),
    production([](W& w) -> double& { return w.production.worldIndustryLabourExponent; },
               [](C& x) -> double& { return x.industry.labourExponent; }),
    production([](W& w) -> double& { return w.production.worldIndustryCapitalExponent; },
               [](C& x) -> double& { return x.industry.capitalExponent; }),
    production([](W& w) -> double& { return w.production.worldIndustryResourceExponent; },
               [](C& x) -> double& { return x.industry.resourceExponent; }),
    production([](W& w) -> double& { return w.production.worldServiceLabourExponent; },
               [](C& x) -> double& { return x.service.labourExponent; }),
    production([](W& w) -> double& { return w.production.worldServiceCapitalExponent; },
               [](C& x) -> double& { return x.service.capitalExponent; }),
    production([](W& w) -> double& { return w.production.worldServiceResourceExponent; },
               [](C& x) -> double& { return x.service.resourceExponent; }),
    production([](W& w) -> double& { return w.production.worldResourceLabourExponent; },
               [](C& x) -> double& { return x.resourceLabourExponent; }),
    production([](W& w) -> double& { return w.production.worldResourceCapitalExponent; },
               [](C& x) -> double& { return x.resourceCapitalExponent; }),
    {[](W& w) -> double& { return w.prices.servicePrice; }, nullptr},
    {[](W& w) -> double& { return w.prices.industryPrice; }, nullptr},
    {[](W& w) -> double& { return w.prices.resourcePrice; }, nullptr},
    {[](W& w) -> double& { return w.depreciationRate; }, nullptr},
}};

// The count must equal the pointers given. A technology of 1.2 goes to services and industry,
// while the resource sector has its own row; a humanCapital of 1.5 goes to all three sectors.
const std::array<CountryFields, countryInput::count> countryTable = {{
    {},  // the name
    {{[](C& x) -> double& { return x.service.technology; },
      [](C& x) -> double& { return x.industry.technology; }, nullptr},
     2},
    one([](C& x) -> double& { return x.resourceTechnology; }),
    {{[](C& x) -> double& { return x.service.humanCapital; },
      [](C& x) -> double& { return x.industry.humanCapital; },
      [](C& x) -> double& { return x.resourceHumanCapital; }},
     3},
    one([](C& x) -> double& { return x.resourceReserve; }),
    one([](C& x) -> double& { return x.resourceExperience; }),
    one([](C& x) -> double& { return x.resourceExperienceExponent; }),
    one([](C& x) -> double& { return x.wageRate; }),
    one([](C& x) -> double& { return x.rentRate; }),
    one([](C& x) -> double& { return x.service.capital; }),
    one([](C& x) -> double& { return x.industry.capital; }),
    one([](C& x) -> double& { return x.resourceCapital; }),
    one([](C& x) -> double& { return x.educationShare; }),
    one([](C& x) -> double& { return x.interestRate; }),
    one([](C& x) -> double& { return x.environmentCapacity; }),
}};

// The age shares have no field: the start splits the population by them.
const std::array<CountryFields, populationInput::ageShare0> populationTable = {{
    one([](C& x) -> double& { return x.population; }),
    one([](C& x) -> double& { return x.elderlyParticipation; }),
    one([](C& x) -> double& { return x.fertility15to19; }),
    one([](C& x) -> double& { return x.fertility20to29; }),
    one([](C& x) -> double& { return x.fertility30to34; }),
    one([](C& x) -> double& { return x.fertility35to39; }),
    one([](C& x) -> double& { return x.fertility40to49; }),
    one([](C& x) -> double& { return x.mortality0; }),
    one([](C& x) -> double& { return x.mortality1to4; }),
    one([](C& x) -> double& { return x.mortality5to14; }),
    one([](C& x) -> double& { return x.mortality15to29; }),
    one([](C& x) -> double& { return x.mortality30to39; }),
    one([](C& x) -> double& { return x.mortality40to49; }),
    one([](C& x) -> double& { return x.mortality50to59; }),
    one([](C& x) -> double& { return x.mortality60to64; }),
    one([](C& x) -> double& { return x.mortality65to69; }),
    one([](C& x) -> double& { return x.mortality70to74; }),
    one([](C& x) -> double& { return x.mortality75to79; }),
    one([](C& x) -> double& { return x.mortality80plus; }),
}};

// With a count of 0, setFields leaves the record as it is.
const CountryFields noFields{};

}  // namespace

// An index outside the table throws std::out_of_range; a negative one does too, since the cast
// makes it huge.
const WorldFields& worldFieldsOf(int index) { return worldTable.at(static_cast<size_t>(index)); }

// The section must be country or population, as any other is looked up as population.
const CountryFields& countryFieldsOf(InputSection section, int index) {
  if (section == InputSection::country) return countryTable.at(static_cast<size_t>(index));
  // Both branches are objects that outlive the call, so the reference stays valid; a
  // CountryFields{} built here would dangle.
  return index < populationInput::ageShare0 ? populationTable[static_cast<size_t>(index)] : noFields;
}
