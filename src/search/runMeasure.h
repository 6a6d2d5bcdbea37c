// What an objective or constraint measures of one run, as its design writes
// it: an outcome's value, or a comparison of outcomes and numbers that holds
// (1) or not (0). The one place that reads such a text: the outcome
// language of the ensembles takes its place here when it grows one.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// A text that measures nothing: why, and the nearest names.
struct MeasureError : std::invalid_argument {
  using std::invalid_argument::invalid_argument;
};

class RunMeasure {
 public:
  // "poor1.gdpPerHead.102", or "A >= B" with >=, <=, > or < between two
  // outcome names or numbers. Throws MeasureError.
  static RunMeasure parse(const std::string& text);

  // The outcomes it reads, each once, in the order of the text.
  const std::vector<std::string>& outcomes() const { return outcomes_; }
  // Whether it is a comparison (a value of 1 or 0).
  bool isCondition() const { return !op_.empty(); }
  const std::string& text() const { return text_; }

  // Its value in a run whose outcomes have `values` (by outcomes()); none
  // when an outcome it reads has none.
  std::optional<double> value(const std::vector<std::optional<double>>& values) const;

 private:
  struct Operand {
    int outcome = -1;  // index into outcomes_, or -1 for the number
    double number = 0;
  };
  std::optional<double> of(const Operand& operand, const std::vector<std::optional<double>>& values) const;

  std::string text_;
  std::vector<std::string> outcomes_;
  Operand left_, right_;
  std::string op_;  // empty: the left operand's value
};
