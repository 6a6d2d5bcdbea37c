// The tree an outcome expression is parsed into, and its value in a run.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "data/variables.h"
#include "model/finalYear.h"
#include "outcomes/outcomeExpression.h"
#include "outcomes/recordedValues.h"

enum class NodeKind { number, series, index, span, negate, binary, compare, logic, negation, statistic, firstYear, distance };

struct OutcomeNode {
  NodeKind kind = NodeKind::number;
  bool trajectory = false;
  int first = 1, last = finalYear;  // a trajectory's years; the year of an index
  double number = 0;                // a number; the never value of first_year
  const Variable* variable = nullptr;
  int country = 0;                  // 0 = world
  bool worldTotal = false;          // the sum of the countries' rows, in their order
  std::string op;                   // + - * /, < <= > >= == !=, and or, a statistic's name
  std::vector<std::shared_ptr<const OutcomeNode>> children;
  std::shared_ptr<const Trajectory> target;  // of a distance
};

// A node's value in a run: a number, or a trajectory over the node's years.
struct NodeValue {
  std::optional<double> number;
  Trajectory series;
};

NodeValue evaluate(const OutcomeNode& node, const RecordedValues& values);
