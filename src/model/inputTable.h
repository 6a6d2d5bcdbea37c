// The one table of every value the two input files hold: where it stands,
// its name, unit, sensible range and what it does in the model.
#pragma once

#include <array>
#include <limits>
#include <span>

// The three kinds of section. The world section is lines 1-8 of input.txt;
// then come seven country sections of six lines (input.txt) and, in
// inpop.txt, seven population sections of seven lines (the age shares of
// line 7 may run on over further lines).
enum class InputSection { world, country, population };

constexpr double unbounded = std::numeric_limits<double>::infinity();

// What the model does with an input after reading it, and so what a change
// from a later year means.
enum class InputRole {
  parameter,      // read every year and never changed by the model: a lever
  startingState,  // evolved by the model: a later change is a shock to the state
  setEachYear,    // set anew by the model at the end of every year: a later change
                  // is a shock for the steps of its year only
  firstYears,     // read only in the first years: a later change has no effect
};

struct InputUse {
  InputRole role;
  int lastYear;       // firstYears: the last year whose steps read the value;
                      // setEachYear: the last year whose steps read the input's
                      // own value (0: the model sets it before anything reads it)
  const char* after;  // firstYears, setEachYear: what stands in its place after that year
};

constexpr InputUse lever{InputRole::parameter, 0, ""};
constexpr InputUse evolved{InputRole::startingState, 0, ""};
constexpr InputUse readUntil(int lastYear, const char* after) {
  return {InputRole::firstYears, lastYear, after};
}
constexpr InputUse setYearlyAfter(int lastYear, const char* after) {
  return {InputRole::setEachYear, lastYear, after};
}

struct InputDefinition {
  int line;               // line within its section, from 1
  const char* name;       // without the "world." or country prefix
  const char* unit;
  double low, high;       // the range in which the value makes sense
  bool lowOpen, highOpen; // whether the bound itself lies outside it
  InputUse use;
  const char* meaning;
  bool isText = false;    // the country name; every other value is a number
};

// "parameter", "starting state", "set by the model" or "first years only".
const char* roleName(InputRole role);

// Indices into the section tables below, in reading order.
namespace worldInput {
enum : int {
  industryProductivity, serviceProductivity, resourceProductivity,
  industryLabourExponent, industryCapitalExponent, industryResourceExponent,
  serviceLabourExponent, serviceCapitalExponent, serviceResourceExponent,
  resourceLabourExponent, resourceCapitalExponent,
  servicePrice, industryPrice, resourcePrice,
  depreciationRate,
  count
};
}  // namespace worldInput

namespace countryInput {
enum : int {
  name,
  technology, resourceTechnology, humanCapital, resourceReserve, resourceExperience,
  resourceExperienceExponent,
  wageRate, rentRate,
  serviceCapital, industryCapital, resourceCapital,
  educationShare, interestRate, environmentCapacity,
  count
};
}  // namespace countryInput

namespace populationInput {
enum : int {
  population, elderlyParticipation,
  fertility15to19, fertility20to29, fertility30to34, fertility35to39, fertility40to49,
  mortality0, mortality1to4, mortality5to14, mortality15to29, mortality30to39, mortality40to49,
  mortality50to59, mortality60to64, mortality65to69, mortality70to74, mortality75to79,
  mortality80plus,
  ageShare0,  // then ageShare0 + 1 .. ageShare0 + 17: ages 1-4, 5-9 .. 75-79, 80+
  count = ageShare0 + 18
};
}  // namespace populationInput

extern const std::array<InputDefinition, worldInput::count> worldInputs;
extern const std::array<InputDefinition, countryInput::count> countryInputs;
extern const std::array<InputDefinition, populationInput::count> populationInputs;

// The table of one section kind, and the number of lines of that section.
std::span<const InputDefinition> inputsOf(InputSection section);
int linesOf(InputSection section);

// The file a section kind stands in: "input.txt" or "inpop.txt".
const char* fileOf(InputSection section);
