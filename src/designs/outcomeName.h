// An outcome named as outcomes.csv names it ("poor1.gdpPerHead.102",
// "world.worldPollution.mean93-102"), and its value in a run's kept values.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "data/variableCollector.h"
#include "designs/design.h"

// A name that is no outcome, with why not and the nearest names.
struct OutcomeNameError : std::invalid_argument {
  using std::invalid_argument::invalid_argument;
};

// The outcome `name` stands for: COUNTRY.VARIABLE.YEAR, or
// COUNTRY.VARIABLE.meanFIRST-LAST or .lastFIRST-LAST, or an expression of
// the outcome language that is one number. Throws OutcomeNameError for a
// name of the first forms, OutcomeError for an expression.
Outcome outcomeNamed(const std::string& name);

// The outcome's value in the run whose values `values` kept (the outcome's
// variables among them), as the run's data file gives it; none when the run
// has no value in the outcome's years.
std::optional<double> outcomeValue(const Outcome& outcome, const RecordedValues& values);
std::optional<double> outcomeValue(const Outcome& outcome, const VariableCollector& values);
