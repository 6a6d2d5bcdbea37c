// The variable dictionary: every quantity of the data file, once, with its
// unit, its meaning, the moment of the year it is taken and the report column
// it matches. The data file, docs/variables.md and the report tool use it.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "model/countryIds.h"
#include "reports/reportLayouts.h"
#include "run/runObserver.h"

// Which rows of the data file a variable has in each year.
enum class VariableScope {
  world,       // one row, country "world"
  countries,   // one row for each of the seven countries
  investors,   // rich1 .. middle3, the countries that invest abroad
  poor,        // poor1, poor2, the countries that receive foreign investment
  emigration,  // middle1 .. poor2, the countries young adults leave
};

// The optional sets of the data file, off unless asked for: the population
// by single year of age or by five-year band (`worldsim --data --ages`).
enum class AgeSet {
  none,
  singleYears,    // populationAge.0 .. populationAge.79, populationAge.80+
  fiveYearBands,  // populationBand.0-4 .. populationBand.75-79, populationBand.80+
};

struct Variable {
  std::string_view name;     // as in the data file's variable column
  std::string_view unit;
  std::string_view meaning;  // one line
  VariableScope scope;
  // The steps of the yearly cycle (docs/model.md) that compute it, as "16"
  // or "25 (the year before)".
  std::string_view steps;
  RunMoment moment;          // when in the year the value is taken
  // The report field that holds this value rounded, or nullptr.
  const FieldLayout* reportColumn;
  // The value for country index `country` (0 for a world variable).
  double (*value)(const ModelState& state, int country);
  // The optional set the variable belongs to; none for every standard one.
  AgeSet set = AgeSet::none;
};

// Every variable, in the order of the data file and of docs/variables.md:
// the standard ones, then those of the optional sets.
std::span<const Variable> variables();

// Whether a data file or collector that keeps the standard variables and
// the optional set `ages` keeps `variable`.
bool inSelection(const Variable& variable, AgeSet ages);

// The word of `--ages` and of Python's ages= for a set: "single",
// "five-year" ("" for none); the set of a word, nullopt for no set's.
std::string_view ageSetWord(AgeSet set);
std::optional<AgeSet> ageSetOfWord(std::string_view word);

// nullptr when no variable has that name.
const Variable* findVariable(std::string_view name);

// The variable a report field holds; nullptr for a field of no variable.
const Variable* variableOfReportField(const FieldLayout& field);

// Whether the variable has a row for country index `country` (0 = world).
bool hasRowFor(VariableScope scope, int country);

// Whether the sum of the countries' values of a variable means something (a
// count of persons, capital, money, goods or pollution), so that it has a
// world total.
bool hasWorldTotal(const Variable& variable);

// The countries a scope has rows for ("all seven", "poor1, poor2" ...) and
// when in the year a moment is ("labour market", "welfare" ...), for people.
std::string_view scopeDescription(VariableScope scope);
std::string_view momentDescription(RunMoment moment);

// "rich", "middle" or "poor" for the country indices 1 .. 7.
std::string_view incomeGroup(int country);

// The report files holding `field`, as "stocks.txt" or "investR.txt,
// investM.txt, investP.txt"; empty for none.
std::string reportFilesOf(const FieldLayout& field);

// docs/variables.md as it follows from the dictionary.
std::string variablesMarkdown();
