// Reading and checking a design file.
#include "designs/design.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <tuple>

#include <toml++/toml.h>

#include "designs/designNames.h"
#include "designs/factorTable.h"
#include "designs/tomlReader.h"
#include "designs/sampling.h"
#include "scenario/scenarioError.h"

namespace {

namespace fs = std::filesystem;

// Runs beyond this are surely a mistake in the design (a grid of too many
// levels); the limit keeps the run numbers and counts in range.
constexpr long long mostRuns = 100'000'000;

using Reader = TomlReader;

// The `name` of `table`, which names a column of the ensemble's tables, or
// `otherwise` when it has none.
std::string columnName(const Reader& reader, const toml::table& table, const std::string& what,
                       std::string otherwise, const char* key = "name") {
  // The fallback is returned unchecked, so a caller must pass one that is already fit for a
  // column. readFactor passes an input that inputProblem has accepted, and readOutcome tests an
  // expression's text with isColumnName first.
  const toml::node* node = table.get(key);
  if (node == nullptr) return otherwise;
  std::string name = reader.text(*node, key);
  // These characters would need quoting in a comma-separated header, so the name is refused here,
  // where the design's line is still known.
  if (name.empty() || name.find_first_of(",\"\n\r") != std::string::npos)
    reader.fail(*node, what + " name must not be empty or hold , \" or a line end");
  return name;
}

// Compares the text with samplingName for each method, so the spelling accepted here and the one
// shown in messages come from the same switch: "lhs" gives latinHypercube. A new method must be
// added to this list as well as to that switch, or a design cannot choose it.
Sampling samplingFrom(const Reader& reader, const toml::node& node) {
  const std::string name = reader.text(node, "method");
  for (Sampling s : {Sampling::grid, Sampling::random, Sampling::latinHypercube, Sampling::sobol,
                     Sampling::morris, Sampling::saltelli}) {
    if (name == samplingName(s)) return s;
  }
  reader.fail(node, "unknown sampling method '" + name +
                        "' (grid, random, lhs, sobol, morris or saltelli)");
}

// Fills the sampling fields of the design. The method is read first, because it decides which of
// the other keys are allowed, required or refused. Whether the design is crossed is judged from
// the root table, since the factors are read only after this.
void readSampling(const Reader& reader, const toml::table& root, Design& design) {
  const toml::node* node = root.get("sampling");
  if (node == nullptr) reader.fail(0, "a [sampling] table with its method is missing");
  const toml::table& sampling = reader.table(*node, "sampling");
  reader.onlyKeys(sampling, {"method", "samples", "seed", "levels", "replicates", "second_order", "scenarios", "policies"},
                  "in [sampling]");
  const toml::node* method = sampling.get("method");
  if (method == nullptr) reader.fail(*node, "[sampling] needs a method");
  design.sampling = samplingFrom(reader, *method);
  const int line = lineOf(*node);

  // A crossed design counts its scenarios and policies in place of samples.
  const bool crossed = root.get("uncertainty") != nullptr || root.get("lever") != nullptr;
  // The key that holds the main count. Whichever name applies, the number ends in design.samples,
  // so for a crossed design samples means scenarios.
  const char* const countName = crossed ? "scenarios" : "samples";
  for (const char* key : {"scenarios", "policies"})
    if (!crossed && sampling.get(key) != nullptr)
      reader.fail(*sampling.get(key), std::string(key) + " belong to a design of [[uncertainty]] and [[lever]] tables");
  if (crossed && sampling.get("samples") != nullptr)
    reader.fail(*sampling.get("samples"), "a design of uncertainties and levers counts scenarios and policies, not samples");
  if (crossed && (design.sampling == Sampling::morris || design.sampling == Sampling::saltelli))
    reader.fail(*method, "uncertainties and levers are crossed by grid, random, lhs or sobol sampling");
  // The policies come from one source: a count to sample or the [[policy]] tables. A grid may
  // leave out both, because its levels already say which lever values to take.
  if (crossed) {
    if (const toml::node* policies = sampling.get("policies")) {
      if (root.get("policy") != nullptr) reader.fail(*policies, "policies are sampled (policies = M) or listed ([[policy]]), not both");
      const long long count = reader.integer(*policies, "policies");
      // Tested while still a long long: a count within mostRuns fits an int, so the cast on the
      // next line loses nothing.
      if (count < 1 || count > mostRuns) reader.fail(*policies, "policies must be 1 to " + std::to_string(mostRuns));
      design.policies = static_cast<int>(count);
    } else if (root.get("policy") == nullptr && design.sampling != Sampling::grid) {
      reader.fail(line, "[sampling] needs the count of policies (policies = M), or list them in [[policy]] tables");
    }
  }

  const toml::node* samples = sampling.get(countName);
  // A grid's size follows from its levels, so a count beside them could contradict it and is
  // refused. Each other method must state its count.
  if (design.sampling == Sampling::grid) {
    if (samples != nullptr) reader.fail(*samples, std::string("a grid takes levels, not ") + countName);
  } else {
    if (samples == nullptr) reader.fail(line, std::string("[sampling] needs the count '") + countName + "'");
    const long long count = reader.integer(*samples, "samples");
    // The smallest usable count depends on the method, so it is asked for by method and not fixed
    // here. The upper limit below also keeps the cast to int in range.
    const long long least = leastSamples(design.sampling);
    if (count < least)
      reader.fail(*samples, std::string(samplingName(design.sampling)) + " sampling needs at least " +
                                std::to_string(least) + " samples, got " + std::to_string(count));
    if (count > mostRuns) reader.fail(*samples, "samples must be at most " + std::to_string(mostRuns));
    design.samples = static_cast<int>(count);
  }

  const toml::node* levels = sampling.get("levels");
  // Refused rather than ignored, so that a design does not seem to use a setting that has no
  // effect on its method.
  if (levels != nullptr && design.sampling != Sampling::grid && design.sampling != Sampling::morris)
    reader.fail(*levels, "levels belong to grid and morris sampling only");
  if (design.sampling == Sampling::grid || design.sampling == Sampling::morris) {
    // Without the key there are 4 levels, and the checks below then report at the line of the
    // [sampling] table because there is no line of levels to point to.
    const long long count = levels != nullptr ? reader.integer(*levels, "levels") : 4;
    const int at = levels != nullptr ? lineOf(*levels) : line;
    if (count < 2) reader.fail(at, "levels must be at least 2, got " + std::to_string(count));
    // In the usual Morris design an even number of levels pairs them off under one step. With 4
    // levels, 0, 1/3, 2/3 and 1, the step is 2/3 and the pairs are 0 with 2/3 and 1/3 with 1.
    if (design.sampling == Sampling::morris && count % 2 != 0)
      reader.fail(at, "morris sampling needs an even number of levels, got " + std::to_string(count));
    if (count > 1000) reader.fail(at, "levels must be at most 1000");
    design.levels = static_cast<int>(count);
  }

  // When the key is absent the value that Design starts with stays in place; the same holds for
  // second_order and seed below.
  if (const toml::node* replicates = sampling.get("replicates")) {
    if (design.sampling != Sampling::saltelli) reader.fail(*replicates, "replicates belong to saltelli sampling only");
    const long long count = reader.integer(*replicates, "replicates");
    if (count < 1 || count > 1000) reader.fail(*replicates, "replicates must be 1 to 1000, got " + std::to_string(count));
    design.replicates = static_cast<int>(count);
  }

  if (const toml::node* second = sampling.get("second_order")) {
    if (design.sampling != Sampling::saltelli) reader.fail(*second, "second_order belongs to saltelli sampling only");
    if (!second->is_boolean()) reader.fail(*second, "second_order must be true or false");
    // as_boolean gives a pointer to the value node, so the first star reaches the node and the
    // second its bool. The pointer would be null for another type, which is why is_boolean is
    // tested first.
    design.secondOrder = **second->as_boolean();
  }

  if (const toml::node* seed = sampling.get("seed")) {
    const long long value = reader.integer(*seed, "seed");
    // The sign is checked before the cast, which would turn -1 into the largest unsigned value and
    // quietly accept it as a seed.
    if (value < 0) reader.fail(*seed, "seed must not be negative");
    design.seed = static_cast<unsigned long long>(value);
  }
}

// Reads what a factor's samples are drawn from: a list of values, or a range with an optional
// distribution. The factor's name and line must be set already, since the messages use them. It is
// not called for a start-year factor, whose values readYears has filled in.
void readRange(const Reader& reader, const toml::table& table, Factor& factor) {
  const toml::node* values = table.get("values");
  const toml::node* range = table.get("range");
  const toml::node* distribution = table.get("distribution");
  if (values != nullptr) {
    if (range != nullptr || distribution != nullptr)
      reader.fail(*values, "a factor takes either values or a range with its distribution");
    for (const toml::node& item : reader.array(*values, "values"))
      factor.values.push_back(reader.number(item, "each value"));
    if (factor.values.empty()) reader.fail(*values, "the list of values is empty");
    factor.distribution = Distribution::values;
    // A list leaves low and high untouched. Code that needs a factor's ends therefore looks at
    // values first and uses low and high only when that list is empty, as checkChanges and
    // designWarnings do.
    return;
  }
  if (range == nullptr) reader.fail(factor.line, "factor '" + factor.name + "' needs a range or values");
  const toml::array& bounds = reader.array(*range, "range");
  if (bounds.size() != 2) reader.fail(*range, "a range is two numbers [low, high]");
  factor.low = reader.number(*bounds.get(0), "the low end");
  factor.high = reader.number(*bounds.get(1), "the high end");
  // Together with the next check this leaves low strictly below high, which the log-uniform test
  // further down relies on.
  if (factor.low > factor.high) reader.fail(*range, "the range is reversed (low above high)");
  if (factor.low == factor.high) reader.fail(*range, "the range is empty (low equals high)");
  // A sample is low + u (high - low): a width beyond the largest real would
  // make every sample infinite.
  if (!std::isfinite(factor.high - factor.low))
    reader.fail(*range, "the range is wider than the largest real number");
  // A range without a distribution keeps the one that Factor starts with.
  if (distribution != nullptr) {
    const std::string name = reader.text(*distribution, "distribution");
    if (name == "uniform") {
      factor.distribution = Distribution::uniform;
    } else if (name == "log-uniform") {
      factor.distribution = Distribution::logUniform;
      // The logarithm exists only above 0. Testing the low end is enough, because high is already
      // known to be greater.
      if (factor.low <= 0) reader.fail(*range, "a log-uniform range must be above 0");
    } else {
      reader.fail(*distribution, "unknown distribution '" + name + "' (uniform or log-uniform)");
    }
  }
}

// Reads a year of a factor's path. The range is checked on the long long, so a huge number in the
// file is reported and not cut down to some valid year. Both the first and the last model year are
// allowed.
int yearOfRun(const Reader& reader, const toml::node& node, const std::string& what) {
  const long long year = reader.integer(node, what);
  if (year < firstModelYear || year > lastModelYear)
    reader.fail(node, what + " must lie in " + std::to_string(firstModelYear) + " to " + std::to_string(lastModelYear));
  return static_cast<int>(year);
}

// `from = 20` and `to = 30` time the change; `from = [10, 40]` with
// `value = V` makes the first year the factor.
void readYears(const Reader& reader, const toml::table& table, Factor& factor) {
  const toml::node* from = table.get("from");
  const toml::node* to = table.get("to");
  const toml::node* value = table.get("value");
  // The type of from chooses the form: an array makes the start year the thing that is sampled,
  // and a single number only fixes when the change begins.
  if (from != nullptr && from->is_array()) {
    const toml::array& bounds = reader.array(*from, "from");
    if (bounds.size() != 2) reader.fail(*from, "a start-year factor's from is two years [first, last]");
    // For a start-year factor years.first holds the earliest start only while the design is read
    // and checked; factorChange puts the sampled year in its place.
    factor.years.first = yearOfRun(reader, *bounds.get(0), "the first start year");
    factor.lastStart = yearOfRun(reader, *bounds.get(1), "the last start year");
    // The two years must differ, so a start-year factor has at least two values to sample.
    if (factor.lastStart <= factor.years.first) reader.fail(*from, "the start years must rise: [first, last]");
    if (value == nullptr) reader.fail(*from, "a start-year factor needs the value its change makes: value = V");
    if (table.get("range") != nullptr || table.get("values") != nullptr || table.get("distribution") != nullptr)
      reader.fail(*from, "a start-year factor takes value = V, not a range or values");
    factor.value = reader.number(*value, "value");
    factor.startYearVaries = true;
    // Each possible start year becomes one value of a list: from = [10, 40] gives the 31 values
    // 10, 11, ..., 40. Samplers can then treat the factor like any other list, and a sample is a
    // year, not an amount.
    for (int year = factor.years.first; year <= factor.lastStart; ++year) factor.values.push_back(year);
    factor.distribution = Distribution::values;
  } else if (from != nullptr) {
    factor.years.first = yearOfRun(reader, *from, "from");
  }
  // startYearVaries is set only in the array branch above, so this catches a value beside a single
  // from and a value with no from at all.
  if (value != nullptr && !factor.startYearVaries)
    reader.fail(*value, "value belongs to a start-year factor (from = [first, last])");
  // The end to assume when there is no to. With a fixed start it equals the first year, which
  // makes the change a step in that year; without from, both stay at the first year that Factor
  // starts with.
  factor.years.last = factor.startYearVaries ? factor.lastStart : factor.years.first;
  if (to != nullptr) {
    if (from == nullptr) reader.fail(*to, "to needs from: the year the path starts");
    factor.years.last = yearOfRun(reader, *to, "to");
    // The end is held against the latest start, so that no sampled start can fall after it. With
    // from = [10, 40], to = 30 is refused, since a start in 35 would end before it began; to = 40
    // is allowed.
    if (factor.years.last < (factor.startYearVaries ? factor.lastStart : factor.years.first))
      reader.fail(*to, "the path must end in or after the year it starts");
  }
  if (!factor.startYearVaries) return;
  // Zero is the mark that factorChange looks for. The end cannot be stored as a year here because
  // it differs from sample to sample.
  if (to == nullptr) factor.years.last = 0;  // a step: it ends where it starts
}

// The changes of a factor's extreme samples must be ones worldsim makes.
void checkChanges(const Reader& reader, const toml::table& table, const Factor& factor) {
  // Makes the changes for the two ends of the factor's samples while the design is being read, so
  // that an impossible change is reported at a line of the design instead of failing in the middle
  // of an ensemble. A range has no list, so its low and high stand in for one.
  std::vector<double> samples = factor.values;
  if (samples.empty()) samples = {factor.low, factor.high};
  for (double sample : {samples.front(), samples.back()}) {
    try {
      // The change itself is thrown away; only whether making it raises a ScenarioError matters
      // here.
      factorChange(factor, sample);
    } catch (const ScenarioError& error) {
      const toml::node* at = table.get("from");
      // The message points to from when the table has it, otherwise to the line of the factor.
      reader.fail(at != nullptr ? lineOf(*at) : factor.line, "factor '" + factor.name + "': " + error.what());
    }
  }
}

// Turns one table into a checked factor; [[factor]], [[uncertainty]] and [[lever]] tables all pass
// through here. The steps depend on each other: the name falls back on the input, later messages
// use the name, readYears decides whether a range is read, and checkChanges needs the finished
// factor.
Factor readFactor(const Reader& reader, const toml::table& table) {
  Factor factor;
  factor.line = lineOf(table);
  reader.onlyKeys(table, {"name", "input", "change", "range", "distribution", "values", "from", "to", "value", "group"},
                  "in a [[factor]]");
  const toml::node& input = reader.required(table, "input", factor.line, "a [[factor]] needs the input it changes");
  factor.input = reader.text(input, "input");
  // Checked before the name is read, because a factor without a name takes the input as its column
  // name.
  if (const std::string problem = inputProblem(factor.input); !problem.empty())
    reader.fail(input, "factor input '" + factor.input + "': " + problem + " (worldsim --list-inputs lists them)");
  factor.name = columnName(reader, table, "a factor", factor.input);
  const toml::node& change =
      reader.required(table, "change", factor.line, "factor '" + factor.name + "' needs change = \"set\" or \"scale\"");
  const std::string how = reader.text(change, "change");
  if (how == "set") {
    factor.change = FactorChange::set;
  } else if (how == "scale") {
    factor.change = FactorChange::scale;
  } else {
    reader.fail(change, "change must be \"set\" or \"scale\", not '" + how + "'");
  }
  // An empty group means that the factor stands alone; checkGroups and factorGroups test for that.
  factor.group = columnName(reader, table, "a group", "", "group");
  readYears(reader, table, factor);
  // A start-year factor already has its list of years, and readYears has refused any range, values
  // or distribution beside it.
  if (!factor.startYearVaries) readRange(reader, table, factor);
  checkChanges(reader, table, factor);
  return factor;
}

// Returns nothing for an unknown word and leaves the failure to the caller, which has the node to
// point to.
std::optional<Statistic> statisticFrom(const std::string& name) {
  if (name == "mean") return Statistic::mean;
  if (name == "last") return Statistic::last;
  return std::nullopt;
}

// Reads a year of an outcome. It keeps the same limits as yearOfRun, but its message names the
// year that was given.
int yearFrom(const Reader& reader, const toml::node& node) {
  const long long year = reader.integer(node, "a year");
  if (year < firstModelYear || year > lastModelYear)
    reader.fail(node, "year " + std::to_string(year) + " is outside the run's years " +
                          std::to_string(firstModelYear) + ".." + std::to_string(lastModelYear));
  return static_cast<int>(year);
}

// The outcomes an expression makes: itself, or a column NAME[YEAR] for each
// year of a trajectory.
void addExpressionOutcomes(const Reader& reader, int line, const std::string& name, const std::string& text,
                           OutcomeContext& context, std::vector<Outcome>& outcomes) {
  std::shared_ptr<const OutcomeExpression> expression;
  // One parse can find several problems. They are joined into a single message, so that the reader
  // of the design sees them all at once.
  try {
    expression = std::make_shared<const OutcomeExpression>(parseOutcome(text, context));
  } catch (const OutcomeError& error) {
    std::string what = "outcome '" + name + "' = \"" + text + "\"";
    for (const OutcomeProblem& problem : error.problems) what += "; " + problem.shown();
    reader.fail(line, what);
  }
  // Stores the expression under its name so that later outcomes can use it. A repeated name
  // replaces the earlier entry here without complaint; readDesign refuses the duplicate afterwards
  // through refuseDuplicateNames.
  context.named.insert_or_assign(name, *expression);
  Outcome outcome;
  outcome.line = line;
  outcome.expression = expression;
  // Splits at the first dot only, because a variable's name may hold dots itself:
  // rich1.service.output gives country rich1 and variable service.output. When the series has no
  // dot, both fields stay empty.
  if (const std::size_t dot = expression->series().find('.'); dot != std::string::npos) {
    outcome.country = expression->series().substr(0, dot);
    outcome.variable = expression->series().substr(dot + 1);
  }
  outcome.firstYear = expression->firstYear();
  outcome.lastYear = expression->lastYear();
  if (!expression->isTrajectory()) {
    outcome.name = name;
    outcomes.push_back(std::move(outcome));
    return;
  }
  // A trajectory named x over the years 10 to 12 becomes the outcomes x[10], x[11] and x[12]. They
  // share one parsed expression through the shared pointer and differ in name and year. The
  // outcome is copied in each round, not moved, because the next round uses it again.
  for (int year = expression->firstYear(); year <= expression->lastYear(); ++year) {
    outcome.name = name + "[" + std::to_string(year) + "]";
    outcome.year = year;
    outcomes.push_back(outcome);
  }
}

// The same rule as in columnName, given as an answer and not as a failure, for names that do not
// come from a name key. A change to the forbidden characters must be made in both places.
bool isColumnName(const std::string& name) {
  return !name.empty() && name.find_first_of(",\"\n\r") == std::string::npos;
}

// Reads one [[outcome]] table in either of its forms. An expression goes to addExpressionOutcomes;
// a variable with its country and years is rewritten as expression text and parsed, so that both
// forms end as an Outcome holding an expression.
void readOutcome(const Reader& reader, const toml::table& table, OutcomeContext& context,
                 std::vector<Outcome>& outcomes) {
  Outcome outcome;
  outcome.line = lineOf(table);
  reader.onlyKeys(table, {"name", "expression", "variable", "country", "year", "years", "statistic"},
                  "in an [[outcome]]");
  if (const toml::node* expression = table.get("expression")) {
    // Any key of the other form is refused, since the expression already says which series and
    // years it uses.
    for (const char* key : {"variable", "country", "year", "years", "statistic"})
      if (table.get(key) != nullptr)
        reader.fail(*table.get(key), std::string("an [[outcome]] takes an expression or ") + key + ", not both");
    const std::string text = reader.text(*expression, "expression");
    // Without a name the text itself becomes the column name, and columnName does not check its
    // fallback. An expression that holds a comma therefore has to be given a name.
    if (table.get("name") == nullptr && !isColumnName(text))
      reader.fail(*expression, "an expression with , or \" needs a name");
    addExpressionOutcomes(reader, lineOf(*expression), columnName(reader, table, "an outcome", text), text, context,
                          outcomes);
    return;
  }
  const toml::node& variable = reader.required(table, "variable", outcome.line, "an [[outcome]] needs its variable");
  outcome.variable = reader.text(variable, "variable");
  const toml::node& country =
      reader.required(table, "country", outcome.line, "an [[outcome]] needs its country (rich1 .. poor2 or world)");
  outcome.country = reader.text(country, "country");
  if (!isDataCountry(outcome.country))
    reader.fail(country, "unknown country '" + outcome.country + "' (rich1, rich2, middle1, middle2, middle3, poor1, poor2 or world)");
  // The country is checked first because the answer depends on it: a variable may exist for some
  // countries and not for others.
  if (const std::string problem = variableProblem(outcome.variable, outcome.country); !problem.empty())
    reader.fail(variable, "outcome variable '" + outcome.variable + "': " + problem);

  const toml::node* year = table.get("year");
  const toml::node* years = table.get("years");
  const toml::node* statistic = table.get("statistic");
  std::string suffix;
  if (year != nullptr) {
    if (years != nullptr || statistic != nullptr)
      reader.fail(*year, "an outcome takes either a year or years with a statistic");
    // One year is stored as a span whose two ends are equal, so users of firstYear and lastYear
    // need no separate case.
    outcome.firstYear = outcome.lastYear = yearFrom(reader, *year);
    suffix = std::to_string(outcome.firstYear);
  } else if (years != nullptr) {
    const toml::array& span = reader.array(*years, "years");
    if (span.size() != 2) reader.fail(*years, "years are two years [first, last]");
    outcome.firstYear = yearFrom(reader, *span.get(0));
    outcome.lastYear = yearFrom(reader, *span.get(1));
    if (outcome.firstYear > outcome.lastYear) reader.fail(*years, "the years are reversed (first after last)");
    if (statistic == nullptr) reader.fail(*years, "years need a statistic: \"mean\" or \"last\"");
    const std::string name = reader.text(*statistic, "statistic");
    const std::optional<Statistic> chosen = statisticFrom(name);
    if (!chosen) reader.fail(*statistic, "statistic must be \"mean\" or \"last\", not '" + name + "'");
    outcome.statistic = *chosen;
    // Gives a suffix such as mean60-80 for the mean over the years 60 to 80, or last60-80 for the
    // other statistic. A single year 60 gives just 60.
    suffix = name + std::to_string(outcome.firstYear) + "-" + std::to_string(outcome.lastYear);
  } else {
    reader.fail(outcome.line, "an [[outcome]] needs a year, or years with a statistic");
  }
  // For example rich1.population.60 or rich1.population.mean60-80. The text serves twice: as the
  // column name when the table gives none, and as the expression to parse.
  const std::string canonical = outcome.country + "." + outcome.variable + "." + suffix;
  outcome.name = columnName(reader, table, "an outcome", canonical);
  outcome.expression = std::make_shared<const OutcomeExpression>(parseOutcome(canonical));
  // An outcome in this form can also be used by name in the expressions that follow it.
  context.named.insert_or_assign(outcome.name, *outcome.expression);
  outcomes.push_back(std::move(outcome));
}

// The [[outcome]] tables and the NAME = "EXPRESSION" lines of [outcomes],
// in the order of their lines: an expression may use the names before it.
void readOutcomes(const Reader& reader, const toml::table& root, Design& design, DesignUse use) {
  // Collects one reading step for each outcome with its line, sorts the steps, then runs them.
  // Nothing is parsed while collecting, since an expression may need names from an entry of the
  // other kind that stands above it in the file.
  std::vector<std::pair<int, std::function<void(OutcomeContext&)>>> entries;
  for (const toml::table* table : reader.tables(root, "outcome"))
    entries.emplace_back(lineOf(*table), [&, table](OutcomeContext& context) {
      readOutcome(reader, *table, context, design.outcomes);
    });
  if (const toml::node* node = root.get("outcomes")) {
    const toml::table& named = reader.table(*node, "outcomes");
    // A toml++ table is walked in the order of its keys, not of the file, so the sort by line
    // below is needed even when there are no [[outcome]] tables.
    for (const auto& [key, value] : named) {
      const std::string name(key.str());
      const toml::node* expression = &value;
      // The name is captured by copy because it is local to this round of the loop. The expression
      // is a pointer into the parsed document, which outlives the steps: they all run before this
      // function returns.
      entries.emplace_back(lineOf(value), [&, name, expression](OutcomeContext& context) {
        if (!isColumnName(name)) reader.fail(*expression, "an outcome name must not hold , \" or a line end");
        addExpressionOutcomes(reader, lineOf(*expression), name,
                              reader.text(*expression, "[outcomes] " + name + ", an expression,"), context,
                              design.outcomes);
      });
    }
  }
  // The sort is stable, so entries on one line keep the order in which they were collected.
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  OutcomeContext context;
  context.base = reader.relative(".").parent_path();
  context.readTargets = use == DesignUse::run;
  // All steps share one context, and each adds its names to it. That is how an outcome sees those
  // above it and not those below.
  for (auto& [line, read] : entries) read(context);
}

// The value a listed policy gives lever `factor`: one its sampling could give.
double leverValue(const Reader& reader, const toml::node& node, const Factor& lever) {
  // Checks by the kind of lever, in the same order as the reading: a start year must be whole and
  // within the possible starts, a listed lever must take one of its values, and a range includes
  // both of its ends.
  const double value = reader.number(node, "the value of lever " + lever.name);
  const auto& values = lever.values;
  if (lever.startYearVaries) {
    if (value != std::floor(value) || value < lever.years.first || value > lever.lastStart)
      reader.fail(node, "lever " + lever.name + " starts in a whole year " + std::to_string(lever.years.first) + " to " +
                            std::to_string(lever.lastStart));
  } else if (lever.distribution == Distribution::values) {
    // An exact comparison is enough, because equal decimal texts read to the same double: 0.3 in
    // the policy matches 0.3 in the list, while 0.30001 does not.
    if (std::find(values.begin(), values.end(), value) == values.end())
      reader.fail(node, "lever " + lever.name + " takes one of its values");
  } else if (value < lever.low || value > lever.high) {
    reader.fail(node, "lever " + lever.name + " takes a value in its range");
  }
  return value;
}

// [[uncertainty]] and [[lever]] tables, the factors of a crossed design (the
// uncertainties first), and the [[policy]] tables that list the levers' values.
void readCrossedFactors(const Reader& reader, const toml::table& root, Design& design) {
  // Appends both kinds of factor to the one list design.factors. Policies come last, because their
  // values are checked against levers that must already be read.
  if (root.get("factor") != nullptr)
    reader.fail(*root.get("factor"), "a design of [[uncertainty]] and [[lever]] tables has no [[factor]]");
  for (const toml::table* table : reader.tables(root, "uncertainty")) design.factors.push_back(readFactor(reader, *table));
  // Taken between the two loops, this count is the border in the list: factors before it are
  // uncertainties and those from it on are levers. scenarioDesign and policyDesign cut the list
  // there, so the order of the loops must stay.
  design.uncertainties = static_cast<int>(design.factors.size());
  if (design.uncertainties == 0) reader.fail(0, "a design with levers needs its [[uncertainty]] factors");
  for (const toml::table* table : reader.tables(root, "lever")) design.factors.push_back(readFactor(reader, *table));
  if (design.factors.size() == static_cast<std::size_t>(design.uncertainties))
    reader.fail(0, "a design with uncertainties needs its [[lever]] factors");
  for (const toml::table* table : reader.tables(root, "policy")) {
    std::vector<double> values;
    // Goes through the levers and not through the table, so the values are stored in the order of
    // the levers. With levers a and b, a policy that writes b = 2 before a = 1 is stored as 1, 2.
    // A policy must give every lever a value.
    for (std::size_t i = static_cast<std::size_t>(design.uncertainties); i < design.factors.size(); ++i) {
      const Factor& lever = design.factors[i];
      const toml::node* value = table->get(lever.name);
      if (value == nullptr) reader.fail(lineOf(*table), "the [[policy]] gives no value of lever " + lever.name);
      values.push_back(leverValue(reader, *value, lever));
    }
    // The loop above finds missing levers; this one finds keys that match no lever, such as a
    // misspelt name or the name of an uncertainty. The key name is the policy's own.
    for (const auto& [key, value] : *table) {
      const std::string name(key.str());
      const bool known = name == "name" || std::any_of(design.factors.begin() + design.uncertainties, design.factors.end(),
                                                       [&](const Factor& lever) { return lever.name == name; });
      if (!known) reader.fail(value, "unknown key '" + name + "' in a [[policy]]: not a lever");
    }
    // A policy without a name is called by its place, so the third is "policy 3". The search below
    // also covers these made names, so a policy explicitly given the name of an earlier unnamed
    // one is refused.
    std::string name = "policy " + std::to_string(design.listedPolicies.size() + 1);
    if (const toml::node* given = table->get("name")) name = reader.text(*given, "name");
    if (std::find(design.policyNames.begin(), design.policyNames.end(), name) != design.policyNames.end())
      reader.fail(lineOf(*table), "a second policy named '" + name + "'");
    // policyNames and listedPolicies grow together, so one index finds a policy's name and its
    // values.
    design.policyNames.push_back(name);
    design.listedPolicies.push_back(std::move(values));
  }
}

// Reads which data variables to keep, and for which countries. Without the table both lists stay
// empty, which readDesign takes to mean that no data are kept.
void readData(const Reader& reader, const toml::table& root, Design& design) {
  const toml::node* node = root.get("data");
  if (node == nullptr) return;
  const toml::table& data = reader.table(*node, "data");
  reader.onlyKeys(data, {"variables", "countries"}, "in [data]");
  if (const toml::node* variables = data.get("variables")) {
    design.dataVariables = reader.texts(*variables, "variables");
    for (const std::string& name : design.dataVariables) {
      // The star stands for all variables only when it is the whole list. Beside other names it
      // goes through the ordinary check for a known variable.
      if (name == "*" && design.dataVariables.size() == 1) continue;
      if (!isDataVariable(name)) reader.fail(*variables, "unknown data variable '" + name + "' (or \"*\" alone for all)");
    }
  }
  if (const toml::node* countries = data.get("countries")) {
    design.dataCountries = reader.texts(*countries, "countries");
    for (const std::string& name : design.dataCountries)
      if (!isDataCountry(name)) reader.fail(*countries, "unknown country '" + name + "'");
    // Countries only narrow the chosen variables, so alone they would select nothing.
    if (design.dataVariables.empty()) reader.fail(*countries, "[data] countries need variables");
  }
}

// Works for any item with a name and a line; readDesign uses it for factors and for outcomes. The
// failure points to the later of the two items. For outcomes it runs after trajectories are spread
// out, so it also sees names such as x[10].
template <typename Item>
void refuseDuplicateNames(const Reader& reader, const std::vector<Item>& items, const char* what) {
  std::set<std::string> seen;
  for (const Item& item : items)
    if (!seen.insert(item.name).second)
      reader.fail(item.line, std::string("a second ") + what + " named '" + item.name + "'");
}

// Two factors that set one input from the same years would have the second
// override the first in every run; factors that set it from different
// years make a path, and factors that scale an input multiply.
void refuseSharedSetInputs(const Reader& reader, const std::vector<Factor>& factors) {
  std::map<std::string, std::vector<const Factor*>> setBy;
  for (const Factor& factor : factors) {
    // Factors that scale are left out because they multiply, and start-year factors because their
    // first year changes from run to run.
    if (factor.change != FactorChange::set || factor.startYearVaries) continue;
    // One factor's input may stand for several inputs, so the comparison is made on each single
    // one. A factor that sets a whole set of inputs thus clashes with one that sets a member of
    // it.
    for (const std::string& input : inputsNamed(factor.input)) {
      std::vector<const Factor*>& others = setBy[input];
      for (const Factor* other : others)
        if (other->years == factor.years)
          reader.fail(factor.line, "factors '" + other->name + "' and '" + factor.name + "' both set " + input +
                                       " from the same year: the second would override the first in every run "
                                       "(two scale factors may share an input; they multiply)");
      // These are pointers into the factors vector, valid because it does not change during the
      // check.
      others.push_back(&factor);
    }
  }
}

// Groups move factors together in a Morris step or a Saltelli swap; a
// group of one factor would only rename it, and a group named as a factor
// would make two rows of one name in the results.
void checkGroups(const Reader& reader, const Design& design) {
  // Needs two passes: a group's size is known only when all factors have been counted. With groups
  // g, g and h, the first pass counts g 2 and h 1, and the second refuses the factor in h.
  std::map<std::string, int> members;
  for (const Factor& factor : design.factors) {
    if (factor.group.empty()) continue;
    if (design.sampling != Sampling::morris && design.sampling != Sampling::saltelli)
      reader.fail(factor.line, "factor '" + factor.name + "': groups belong to morris and saltelli sampling only");
    ++members[factor.group];
  }
  for (const Factor& factor : design.factors) {
    // Tested for ungrouped factors too, since a factor without a group can still have the name of
    // one that others use.
    if (members.contains(factor.name))
      reader.fail(factor.line, "group '" + factor.name + "' has the name of a factor: give it a name of its own");
    if (!factor.group.empty() && members[factor.group] == 1)
      reader.fail(factor.line, "group '" + factor.group + "' has only factor '" + factor.name +
                                   "': a group moves two factors or more together");
  }
}

}  // namespace

namespace {
std::string placed(const std::string& file, int line, const std::string& what) {
  std::string message = file;
  if (line > 0) message.append(":").append(std::to_string(line));
  return message.append(": ").append(what);
}
}  // namespace

// The line goes into the message and is also kept as a number, so a caller can use it without
// taking the text apart.
DesignError::DesignError(const std::string& file, int lineNumber, const std::string& what)
    : std::runtime_error(placed(file, lineNumber, what)), line(lineNumber) {}

// The names as a design file writes them. samplingFrom compares against them, so changing one
// changes what designs may say. The question mark is reached only by a value that is none of the
// enumerators.
const char* samplingName(Sampling sampling) {
  switch (sampling) {
    case Sampling::grid: return "grid";
    case Sampling::random: return "random";
    case Sampling::latinHypercube: return "lhs";
    case Sampling::sobol: return "sobol";
    case Sampling::morris: return "morris";
    case Sampling::saltelli: return "saltelli";
  }
  return "?";
}

namespace {

// keep_reports = N (the first N runs) or [run, ...].
void readKeptReports(const Reader& reader, const toml::node& node, Design& design) {
  const std::string what = "keep_reports";
  // The type of the node chooses the form: 3 keeps the reports of runs 1 to 3, while [3] keeps
  // those of run 3 alone. A count of 0 keeps none.
  if (node.is_integer()) {
    const long long count = reader.integer(node, what);
    if (count < 0 || count > mostRuns) reader.fail(node, what + " must be a count of runs from 0, or a list of runs");
    design.keptFirstRuns = static_cast<int>(count);
    return;
  }
  if (!node.is_array()) reader.fail(node, what + " must be a count of runs, or a list of runs in [ ]");
  for (const toml::node& item : reader.array(node, what)) {
    const long long run = reader.integer(item, "each run of " + what);
    if (run < 1 || run > mostRuns) reader.fail(item, "runs are numbered from 1, not " + std::to_string(run));
    // A set drops repeated runs and keeps them in order, so readDesign can find the largest at its
    // end. Whether that run exists is checked there, once the size of the design is known.
    design.keptRuns.insert(static_cast<int>(run));
  }
}

}  // namespace

// Reads a design file from top to bottom of its meaning and returns it only when every check has
// passed; a problem ends the reading with a failure at its line. The sampling comes first, then
// the factors, which are checked as a whole, then the outcomes and data, and at last the limits
// that need the number of runs.
Design readDesign(const fs::path& file, const fs::path& base, DesignUse use) {
  // Without a base, paths in the design are taken from the directory of the design file.
  const Reader reader(file, base.empty() ? file.parent_path() : base);
  const toml::table root = reader.parse();
  Design design;
  design.file = file;
  reader.onlyKeys(root, {"world", "scenarios", "sampling", "run", "data", "factor", "outcome", "outcomes", "uncertainty",
                         "lever", "policy"},
                  "at the top of the design");
  std::tie(design.world, design.worldLine) = reader.world(root);
  std::tie(design.scenarios, design.scenariosLine) = reader.scenarioFiles(root);

  readSampling(reader, root, design);
  // Either table alone is enough to make the design crossed; readCrossedFactors then refuses it if
  // the other kind is missing.
  if (root.get("uncertainty") != nullptr || root.get("lever") != nullptr) {
    readCrossedFactors(reader, root, design);
  } else {
    for (const toml::table* table : reader.tables(root, "factor")) design.factors.push_back(readFactor(reader, *table));
    if (root.get("policy") != nullptr) reader.fail(*root.get("policy"), "[[policy]] tables set the values of [[lever]] factors");
  }
  if (design.factors.empty()) reader.fail(0, "the design has no [[factor]]");
  // The checks from here to the factor limit compare factors with each other, so they have to wait
  // until the whole list is read.
  refuseDuplicateNames(reader, design.factors, "factor");
  refuseSharedSetInputs(reader, design.factors);
  checkGroups(reader, design);
  // With a limit of n, the factor at index n is the first one too many, and the message points to
  // its line.
  if (static_cast<int>(design.factors.size()) > mostFactors(design.sampling))
    reader.fail(design.factors[mostFactors(design.sampling)].line,
                std::string(samplingName(design.sampling)) + " sampling takes at most " +
                    std::to_string(mostFactors(design.sampling)) + " factors");
  readOutcomes(reader, root, design, use);
  refuseDuplicateNames(reader, design.outcomes, "outcome");
  readData(reader, root, design);
  // Asked only of a design that is to be run; for other uses a design without outcomes or data is
  // accepted.
  if (use == DesignUse::run && design.outcomes.empty() && design.dataVariables.empty())
    reader.fail(0, "the design keeps nothing of its runs: give an [[outcome]] or [data] variables");

  if (const toml::node* node = root.get("run")) {
    const toml::table& run = reader.table(*node, "run");
    reader.onlyKeys(run, {"time_limit", "keep_reports"}, "in [run]");
    if (const toml::node* limit = run.get("time_limit")) {
      design.timeLimit = reader.number(*limit, "time_limit");
      if (design.timeLimit <= 0) reader.fail(*limit, "time_limit must be above 0 seconds");
    }
    if (const toml::node* keep = run.get("keep_reports")) readKeptReports(reader, *keep, design);
  }
  // Two numbers cover both forms of keep_reports: the count of first runs and the largest listed
  // run, the last in the ordered set. Both are 0 when nothing is kept, so the lookup of the key in
  // the message happens only when [run] has it.
  for (int run : {design.keptFirstRuns, design.keptRuns.empty() ? 0 : *design.keptRuns.rbegin()})
    if (run > runCount(design))
      reader.fail(*root.get("run")->as_table()->get("keep_reports"),
                  "keep_reports names run " + std::to_string(run) + ", but the design has " +
                      std::to_string(runCount(design)) + " runs");
  // The limits in readSampling hold for each count alone, not for their product: 20,000 scenarios
  // under 10,000 policies pass there but make 200,000,000 runs, twice what is allowed.
  if (runCount(design) > mostRuns)
    reader.fail(0, "the design makes " + std::to_string(runCount(design)) + " runs, more than " +
                       std::to_string(mostRuns));
  return design;
}

// Gathers the indices of the factors that move together. Groups come in the order in which they
// first appear, and a factor without a group forms one of its own name. Factors a in g, b alone
// and c in g give g with 0 and 2, then b with 1.
std::vector<FactorGroup> factorGroups(const std::vector<Factor>& factors) {
  std::vector<FactorGroup> groups;
  std::map<std::string, size_t> at;
  for (int f = 0; f < static_cast<int>(factors.size()); ++f) {
    const std::string& group = factors[f].group;
    if (group.empty()) {
      groups.push_back({factors[f].name, {f}});
      continue;
    }
    // Offers the next free index for the group. If the group is known already, emplace changes
    // nothing and place leads to its earlier index, so either way the factor is added to the right
    // entry.
    auto [place, added] = at.emplace(group, groups.size());
    if (added) groups.push_back({group, {}});
    groups[place->second].factors.push_back(f);
  }
  return groups;
}

// Turns one sample into the change a run makes. For most factors the sample is the value and the
// years are fixed. For a start-year factor the sample is the first year and the value is fixed:
// sample 25 starts the change in year 25, and with to = 60 it runs to 60.
Change factorChange(const Factor& factor, double sample) {
  const ChangeKind kind = factor.change == FactorChange::set ? ChangeKind::set : ChangeKind::scale;
  ChangeYears years = factor.years;
  double value = sample;
  if (factor.startYearVaries) {
    value = factor.value;
    years.first = static_cast<int>(sample);
    // The 0 left by readYears means that no end was given, so the change becomes a step in its
    // start year.
    if (years.last == 0) years.last = years.first;
  }
  return makeChange(kind, factor.input, inputValueText(value), "factor", years);
}

// Collects warnings, not failures, for factors whose ends leave the sensible range of an input. A
// design with warnings can still be used.
std::vector<std::string> designWarnings(const Design& design) {
  std::vector<std::string> warnings;
  std::vector<double> world;  // read for the first scale factor
  for (const Factor& factor : design.factors) {
    const bool scaled = factor.change == FactorChange::scale;
    // What a scale factor reaches depends on the world's own value, while a set factor's value can
    // be judged alone. The world is therefore read only when a scale factor turns up, and then
    // reused for the others.
    if (scaled && world.empty()) world = worldInputValues(design.world);
    // A start-year factor's values are years, so its fixed value is tested instead. For a list
    // every value is tested, and for a range its two ends.
    std::vector<double> ends = factor.startYearVaries ? std::vector<double>{factor.value} : factor.values;
    if (ends.empty()) ends = {factor.low, factor.high};
    // A set, so an input that is outside its range at both ends of the factor is warned of once.
    std::set<std::string> outside;
    for (double value : ends)
      for (const std::string& input :
           scaled ? scaledInputsOutOfRange(factor.input, value, world) : inputsOutOfRange(factor.input, value))
        outside.insert(input);
    for (const std::string& input : outside)
      warnings.push_back(placed(design.file.string(), factor.line,
                                "warning: factor '" + factor.name + "' reaches outside the sensible range of " + input));
  }
  return warnings;
}

// Looks on the disk for the files a run reads: the two input files of the world and each scenario
// file. It stops at the first one missing and gives the line of the design that named it. A
// directory of the same name does not count as a file.
void checkRunnable(const Design& design) {
  const std::string file = design.file.string();
  for (const char* input : {"input.txt", "inpop.txt"}) {
    if (!fs::is_regular_file(design.world / input))
      throw DesignError(file, design.worldLine, "the world " + design.world.string() + " has no " + input);
  }
  for (const fs::path& scenario : design.scenarios) {
    if (!fs::is_regular_file(scenario))
      throw DesignError(file, design.scenariosLine, "the scenario file " + scenario.string() + " does not exist");
  }
}

// Reads a single factor from a table that is not part of a whole design, with the same checks and
// messages as readFactor. The checks between factors, for repeated names, shared inputs and
// groups, belong to readDesign and are not made here.
Factor readFactorTable(const toml::table& table, const fs::path& file) {
  const Reader reader(file, file.parent_path());
  return readFactor(reader, table);
}
