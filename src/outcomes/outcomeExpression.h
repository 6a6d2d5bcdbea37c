// An outcome as an expression of a run's recorded values: arithmetic,
// statistics over spans of years, first years, whole trajectories, world
// totals and distances from target series (docs/outcomes.md).
//
//   #include "outcomes/outcomeExpression.h"
//   const OutcomeExpression catchUp = parseOutcome("poor1.gdpPerHead[102] / middle1.gdpPerHead[102]");
//   catchUp.value(CollectedValues(collector));   // one number, or none
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "data/variables.h"
#include "model/finalYear.h"
#include "outcomes/recordedValues.h"

// The value of first_year(...) when the condition holds in no year: the
// year after the last one a run simulates.
inline constexpr double neverYear = finalYear + 1;

// One fault of an expression: where it is (the 1-based column of the text),
// what is wrong and, for an unknown name, the nearest known ones.
struct OutcomeProblem {
  std::size_t column = 0;
  std::string message;
  std::vector<std::string> nearest;
  // "column 12: no variable 'gdpPerHed' for poor1 (nearest: poor1.gdpPerHead, ...)"
  std::string shown() const;
};

// An expression that is no outcome: every fault found, in the text's order.
struct OutcomeError : std::invalid_argument {
  std::string text;
  std::vector<OutcomeProblem> problems;
  OutcomeError(std::string expression, std::vector<OutcomeProblem> faults);
};

// The values of a trajectory over its years; element i is year first + i.
struct Trajectory {
  int first = 1, last = 0;
  std::vector<std::optional<double>> values;
  std::optional<double> at(int year) const {
    return year < first || year > last ? std::nullopt : values[static_cast<std::size_t>(year - first)];
  }
};

struct OutcomeNode;

class OutcomeExpression {
 public:
  const std::string& text() const { return text_; }
  // A trajectory has a value in each of its years; any other outcome is one number.
  bool isTrajectory() const;
  int firstYear() const;  // the years of a trajectory; of a single series
  int lastYear() const;   // or a span statistic, the years it reads
  // The variables the expression reads, each once, in the text's order.
  const std::vector<const Variable*>& variables() const { return variables_; }
  // COUNTRY.VARIABLE when the expression reads one series of one country
  // (as its unit and fan chart), else empty.
  const std::string& series() const { return series_; }
  const std::string& unit() const { return unit_; }

  // The number of a run (of a trajectory: its last year's value); none when
  // a value it needs is missing.
  std::optional<double> value(const RecordedValues& values) const;
  Trajectory trajectory(const RecordedValues& values) const;

  // The parsed tree, for the expressions that name this one.
  const std::shared_ptr<const OutcomeNode>& tree() const { return root_; }

 private:
  friend OutcomeExpression parseOutcome(std::string_view, const struct OutcomeContext&);
  std::string text_;
  std::shared_ptr<const OutcomeNode> root_;
  std::vector<const Variable*> variables_;
  std::string series_, unit_;
};

// What names an expression may use beyond the data file's: outcomes named
// before it, and the directory its target files are found from.
struct OutcomeContext {
  std::map<std::string, OutcomeExpression, std::less<>> named;
  std::filesystem::path base;
  // False to leave target files unread (an expression parsed for its names
  // and kind only, whose distances are then none).
  bool readTargets = true;
};

// Parses `text`; throws OutcomeError with every fault found.
OutcomeExpression parseOutcome(std::string_view text, const OutcomeContext& context = {});
