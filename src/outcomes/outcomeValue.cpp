/*
 * Computes the value of a parsed outcome in one run by walking its tree from the root down. Each
 * node evaluates its children and combines their results into either a number or a trajectory, as
 * its trajectory flag says. A missing recorded value is carried upward as an empty optional,
 * except where a statistic, a first year or a gap in a target passes over it. The code relies on
 * the parser's checks: years in range and order, known operators, and the children each kind
 * needs.
 */
#include <cmath>

#include "outcomes/outcomeNode.h"

namespace {

// A world total is missing as soon as one country's value is missing, so a partial sum never
// passes for a total. Countries without a row for the variable are left out; the loop starts at 1
// because 0 is the world.
std::optional<double> seriesAt(const OutcomeNode& node, const RecordedValues& values, int year) {
  if (!node.worldTotal) return values.value(*node.variable, node.country, year);
  double sum = 0;
  for (int k = 1; k <= countryCount; ++k) {
    if (!hasRowFor(node.variable->scope, k)) continue;
    const std::optional<double> value = values.value(*node.variable, k, year);
    if (!value) return std::nullopt;
    sum += *value;
  }
  return sum;
}

// One missing side makes the result missing, even for "or" with a true other side. Truth is 1 or
// 0, and any nonzero operand counts as true.
std::optional<double> combine(const std::string& op, std::optional<double> a, std::optional<double> b) {
  if (!a || !b) return std::nullopt;
  const double x = *a, y = *b;
  // The first character tells the operators apart, and the length separates "<" from "<="; 'a' and
  // 'o' stand for "and" and "or".
  switch (op[0]) {
    case '+': return x + y;
    case '-': return x - y;
    case '*': return x * y;
    case '/': return x / y;
    case '<': return (op.size() == 1 ? x < y : x <= y) ? 1.0 : 0.0;
    case '>': return (op.size() == 1 ? x > y : x >= y) ? 1.0 : 0.0;
    case '=': return x == y ? 1.0 : 0.0;
    case '!': return x != y ? 1.0 : 0.0;
    case 'a': return x != 0 && y != 0 ? 1.0 : 0.0;
    case 'o': return x != 0 || y != 0 ? 1.0 : 0.0;
  }
  return std::nullopt;
}

// Each year starts without a value; 93..102 gives ten elements. The years must not be reversed, or
// the size would wrap to a huge number.
Trajectory emptyOver(int first, int last) {
  Trajectory series;
  series.first = first;
  series.last = last;
  series.values.resize(static_cast<std::size_t>(last - first + 1));
  return series;
}

// The value of one year of a trajectory node: whole series are read for
// that year only.
std::optional<double> yearOf(const OutcomeNode& node, const RecordedValues& values, int year) {
  // Avoids building a whole series for a single year; any other child is evaluated over all its
  // years first.
  if (node.kind == NodeKind::series) return year < node.first || year > node.last ? std::nullopt : seriesAt(node, values, year);
  return evaluate(node, values).series.at(year);
}

std::optional<double> statistic(const std::string& name, const Trajectory& series) {
  // Over the years with a value, in their order.
  double sum = 0, low = 0, high = 0, first = 0, last = 0;
  int count = 0;
  for (const std::optional<double>& value : series.values) {
    if (!value) continue;
    // The first present value seeds the extremes, so the zeros above never show up as a minimum or
    // maximum.
    if (count == 0) first = low = high = *value;
    sum += *value;
    low = std::min(low, *value);
    high = std::max(high, *value);
    last = *value;
    ++count;
  }
  // Uses the span's own end years, not the nearest years with a value: 100 to 150 gives 0.5, and a
  // gap at either end gives none.
  if (name == "growth") {
    const std::optional<double> from = series.at(series.first), to = series.at(series.last);
    if (!from || !to) return std::nullopt;
    return *to / *from - 1;
  }
  // Without any value there is no statistic, not even a sum of 0.
  if (count == 0) return std::nullopt;
  if (name == "mean") return sum / count;
  if (name == "sum") return sum;
  if (name == "min") return low;
  if (name == "max") return high;
  if (name == "first") return first;
  return last;
}

}  // namespace

NodeValue evaluate(const OutcomeNode& node, const RecordedValues& values) {
  NodeValue result;
  switch (node.kind) {
    case NodeKind::number:
      result.number = node.number;
      return result;
    case NodeKind::series:
      result.series = emptyOver(node.first, node.last);
      for (int year = node.first; year <= node.last; ++year)
        result.series.values[static_cast<std::size_t>(year - node.first)] = seriesAt(node, values, year);
      return result;
    case NodeKind::index:
      result.number = yearOf(*node.children[0], values, node.first);
      return result;
    case NodeKind::span: {
      result.series = emptyOver(node.first, node.last);
      const OutcomeNode& child = *node.children[0];
      if (child.kind == NodeKind::series) {
        for (int year = node.first; year <= node.last; ++year)
          result.series.values[static_cast<std::size_t>(year - node.first)] = seriesAt(child, values, year);
      } else {
        const Trajectory whole = evaluate(child, values).series;
        for (int year = node.first; year <= node.last; ++year)
          result.series.values[static_cast<std::size_t>(year - node.first)] = whole.at(year);
      }
      return result;
    }
    case NodeKind::negate:
    case NodeKind::negation: {
      // The child's result is changed in place. This works because the node copied its operand's
      // shape when parsed; missing values stay missing.
      NodeValue value = evaluate(*node.children[0], values);
      const auto change = [&](std::optional<double>& x) {
        if (x) x = node.kind == NodeKind::negate ? -*x : (*x == 0 ? 1.0 : 0.0);
      };
      if (node.trajectory) {
        for (std::optional<double>& x : value.series.values) change(x);
      } else {
        change(value.number);
      }
      return value;
    }
    case NodeKind::binary:
    case NodeKind::compare:
    case NodeKind::logic: {
      // Both sides are always evaluated; there is no short cut for "and" or "or".
      const NodeValue a = evaluate(*node.children[0], values), b = evaluate(*node.children[1], values);
      if (!node.trajectory) {
        result.number = combine(node.op, a.number, b.number);
        return result;
      }
      const bool aSeries = node.children[0]->trajectory, bSeries = node.children[1]->trajectory;
      result.series = emptyOver(node.first, node.last);
      for (int year = node.first; year <= node.last; ++year)
        result.series.values[static_cast<std::size_t>(year - node.first)] =
            combine(node.op, aSeries ? a.series.at(year) : a.number, bSeries ? b.series.at(year) : b.number);
      return result;
    }
    case NodeKind::statistic:
      result.number = statistic(node.op, evaluate(*node.children[0], values).series);
      return result;
    case NodeKind::firstYear: {
      const Trajectory condition = evaluate(*node.children[0], values).series;
      // Starts from the value for never, so the result is always a number. Years with a missing
      // condition count as not holding: 0, none, 1 over 93..95 gives 95.
      result.number = node.number;
      for (int year = condition.first; year <= condition.last; ++year) {
        const std::optional<double> holds = condition.at(year);
        if (holds && *holds != 0) {
          result.number = year;
          break;
        }
      }
      return result;
    }
    case NodeKind::distance: {
      const Trajectory series = evaluate(*node.children[0], values).series;
      double sum = 0;
      int count = 0;
      for (int year = node.target->first; year <= node.target->last; ++year) {
        const std::optional<double> wanted = node.target->at(year);
        if (!wanted) continue;
        const std::optional<double> value = series.at(year);
        // A run without a value in a targeted year has no distance at all, whereas years the
        // target leaves out are skipped.
        if (!value) return result;
        const double difference = *value - *wanted;
        sum += difference * difference;
        ++count;
      }
      // The root of the mean squared difference: differences of 3 and 4 give the root of 25 / 2,
      // about 3.54. With an empty target the result stays none.
      if (count > 0) result.number = std::sqrt(sum / count);
      return result;
    }
  }
  return result;
}
