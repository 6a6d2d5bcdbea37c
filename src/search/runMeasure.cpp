/*
 * Parses a measure once into one or two operands and a comparison, which can then be applied to
 * many runs. An operand is a number or an index into outcomes_, so value() must be given its
 * values in the order of outcomes().
 */
#include "search/runMeasure.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "designs/outcomeName.h"

namespace {

std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::optional<double> numberIn(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // The whole text must be a finite number; anything else, "inf" included, is then tried as an
  // outcome name.
  if (*end != '\0' || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

RunMeasure RunMeasure::parse(const std::string& text) {
  RunMeasure measure;
  measure.text_ = trimmed(text);
  std::string left = measure.text_, right;
  // The two-character signs are tried first, or ">=" would be found as ">" and leave "= 5" as the
  // right operand.
  for (const char* op : {">=", "<=", ">", "<"}) {
    const std::size_t at = measure.text_.find(op);
    if (at == std::string::npos) continue;
    measure.op_ = op;
    left = trimmed(measure.text_.substr(0, at));
    right = trimmed(measure.text_.substr(at + measure.op_.size()));
    break;
  }
  const auto operand = [&measure](const std::string& part) {
    Operand result;
    if (part.empty()) throw MeasureError("'" + measure.text_ + "' lacks an outcome or number");
    if (const std::optional<double> number = numberIn(part)) {
      result.number = *number;
      return result;
    }
    try {
      outcomeNamed(part);
    } catch (const OutcomeNameError& error) {
      throw MeasureError(error.what());
    }
    const auto known = std::find(measure.outcomes_.begin(), measure.outcomes_.end(), part);
    // A new name gets the index it is about to take: "A > B" gives 0 and 1, while "A > A" gives 0
    // twice.
    result.outcome = static_cast<int>(known - measure.outcomes_.begin());
    if (known == measure.outcomes_.end()) measure.outcomes_.push_back(part);
    return result;
  };
  measure.left_ = operand(left);
  if (!measure.op_.empty()) measure.right_ = operand(right);
  if (measure.outcomes_.empty())
    throw MeasureError("'" + measure.text_ + "' reads no outcome (COUNTRY.VARIABLE.YEAR)");
  return measure;
}

std::optional<double> RunMeasure::of(const Operand& operand, const std::vector<std::optional<double>>& values) const {
  if (operand.outcome < 0) return operand.number;
  return values[static_cast<std::size_t>(operand.outcome)];
}

std::optional<double> RunMeasure::value(const std::vector<std::optional<double>>& values) const {
  const std::optional<double> left = of(left_, values);
  // A lone operand gives its value as it is; a comparison with either side missing gives none
  // rather than 0.
  if (!left || op_.empty()) return left;
  const std::optional<double> right = of(right_, values);
  if (!right) return std::nullopt;
  bool holds = false;
  if (op_ == ">=") holds = *left >= *right;
  if (op_ == "<=") holds = *left <= *right;
  if (op_ == ">") holds = *left > *right;
  if (op_ == "<") holds = *left < *right;
  return holds ? 1.0 : 0.0;
}
