#include "analysis/discovery.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "data/csvText.h"

namespace {

std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) {
    return "";
  }
  return text.substr(first, text.find_last_not_of(" \t") + 1 - first);
}

std::string fullPrecision(double value) { return std::isnan(value) ? "NaN" : shortestReal(value); }

std::string shown(const char* format, double value) {
  char text[48];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

bool DiscoveryCondition::holds(double value) const {
  switch (kind) {
    case Kind::below: return value < threshold;
    case Kind::atMost: return value <= threshold;
    case Kind::above: return value > threshold;
    case Kind::atLeast: return value >= threshold;
    case Kind::stopped: return false;
  }
  return false;
}

DiscoveryCondition parseCondition(const std::string& text) {
  DiscoveryCondition condition;
  condition.text = trimmed(text);
  if (condition.text == "stopped") {
    return condition;
  }
  const size_t at = condition.text.find_first_of("<>");
  if (at == std::string::npos) {
    throw std::invalid_argument("expected 'OUTCOME < VALUE' (or <=, >, >=) or 'stopped', got '" + text + "'");
  }
  const bool orEqual = at + 1 < condition.text.size() && condition.text[at + 1] == '=';
  const bool less = condition.text[at] == '<';
  condition.kind = less ? (orEqual ? DiscoveryCondition::Kind::atMost : DiscoveryCondition::Kind::below)
                        : (orEqual ? DiscoveryCondition::Kind::atLeast : DiscoveryCondition::Kind::above);
  condition.outcome = trimmed(condition.text.substr(0, at));
  const std::string number = trimmed(condition.text.substr(at + (orEqual ? 2 : 1)));
  if (condition.outcome.empty()) {
    throw std::invalid_argument("the condition '" + text + "' names no outcome before its " +
                                (less ? "<" : ">"));
  }
  auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), condition.threshold);
  if (number.empty() || error != std::errc() || end != number.data() + number.size() ||
      !std::isfinite(condition.threshold)) {
    throw std::invalid_argument("the threshold '" + number + "' of the condition '" + text + "' is not a number");
  }
  return condition;
}

std::optional<Discovery> discover(const DiscoveryCondition& condition, const DesignTable& table,
                                  const std::vector<RunRecord>& status, const OutcomeTable& outcomes) {
  const size_t k = table.factorNames.size();
  std::vector<std::vector<double>> factors(k);
  std::vector<bool> isCase;
  const std::vector<double>* values = nullptr;
  if (condition.kind != DiscoveryCondition::Kind::stopped) {
    auto named = std::find(outcomes.names.begin(), outcomes.names.end(), condition.outcome);
    if (named == outcomes.names.end()) {
      return std::nullopt;
    }
    values = &outcomes.values[named - outcomes.names.begin()];
  }
  for (size_t r = 0; r < table.runs.size(); ++r) {
    bool looked;
    bool hit;
    if (values == nullptr) {
      const std::string_view s = status[r].status;
      looked = s != "not run" && s != "incomplete";
      hit = s != "completed";
    } else {
      looked = std::isfinite((*values)[r]);
      hit = looked && condition.holds((*values)[r]);
    }
    if (!looked) {
      continue;
    }
    for (size_t f = 0; f < k; ++f) {
      factors[f].push_back(table.runs[r].factors[f]);
    }
    isCase.push_back(hit);
  }
  if (isCase.empty()) {
    return std::nullopt;
  }
  Discovery discovery;
  discovery.condition = condition;
  discovery.prim = prim(factors, isCase);
  for (const std::vector<double>& f : factors) {
    auto [low, high] = std::minmax_element(f.begin(), f.end());
    discovery.rangeLow.push_back(*low);
    discovery.rangeHigh.push_back(*high);
  }
  return discovery;
}

void writeTrajectoryCsv(std::ostream& out, const AnalysisDesign& design, const Discovery& discovery) {
  out << "step,runs,cases,coverage,density,mass,restricted,chosen";
  for (const AnalysisFactor& factor : design.factors) {
    out << ',' << csvField(factor.name + "_low") << ',' << csvField(factor.name + "_high");
  }
  out << '\n';
  const std::vector<BoxStep>& steps = discovery.prim.trajectory;
  for (size_t i = 0; i < steps.size(); ++i) {
    const BoxStep& s = steps[i];
    out << i << ',' << s.runs << ',' << s.cases << ',' << fullPrecision(s.coverage) << ',' << fullPrecision(s.density)
        << ',' << fullPrecision(s.mass) << ',' << s.restricted << ',' << (i == discovery.prim.chosen ? 1 : 0);
    for (size_t f = 0; f < design.factors.size(); ++f) {
      out << ',' << fullPrecision(s.box.low[f]) << ',' << fullPrecision(s.box.high[f]);
    }
    out << '\n';
  }
}

void writeBoxCsv(std::ostream& out, const AnalysisDesign& design, const Discovery& discovery) {
  out << "factor,low,high,range_low,range_high,restricted,quasi_p\n";
  const BoxStep& box = discovery.prim.box;
  for (size_t f = 0; f < design.factors.size(); ++f) {
    out << csvField(design.factors[f].name) << ',' << fullPrecision(box.box.low[f]) << ','
        << fullPrecision(box.box.high[f]) << ',' << fullPrecision(discovery.rangeLow[f]) << ','
        << fullPrecision(discovery.rangeHigh[f]) << ',' << (discovery.prim.restricts[f] ? 1 : 0) << ','
        << fullPrecision(discovery.prim.quasiP[f]) << '\n';
  }
}

void writeDiscoverySummary(std::ostream& out, const AnalysisDesign& design, const Discovery& discovery) {
  const PrimResult& p = discovery.prim;
  const bool stops = discovery.condition.kind == DiscoveryCondition::Kind::stopped;
  out << "\nScenario discovery: " << discovery.condition.text << " (PRIM: peels and pastes of 5 % of a box's runs)\n";
  out << "  " << p.cases << " of " << p.runs << (stops ? " runs with a final status did not complete"
                                                     : " completed runs with a value meet the condition");
  if (p.cases == 0) {
    out << ": no box to find\n";
    return;
  }
  const BoxStep& peeled = p.trajectory[p.chosen];
  const BoxStep& box = p.box;
  out << ".\n  The chosen box is step " << p.chosen << " of " << p.trajectory.size() - 1
      << " on the peeling trajectory, the highest coverage times density (coverage " << shown("%.3f", peeled.coverage)
      << ", density " << shown("%.3f", peeled.density) << ", " << peeled.restricted
      << (peeled.restricted == 1 ? " factor" : " factors") << " restricted)";
  if (!p.dropped.empty()) {
    std::string names;
    for (size_t f : p.dropped) {
      names += (names.empty() ? "" : ", ") + design.factors[f].name;
    }
    out << ", less " << p.dropped.size() << (p.dropped.size() == 1 ? " restriction" : " restrictions")
        << " that chance explains (quasi-p 0.05 or more: " << names << ")";
  }
  out << ".\n  It holds " << box.runs << " runs, " << box.cases << " of them cases: coverage "
      << shown("%.3f", box.coverage) << ", density " << shown("%.3f", box.density) << " ("
      << shown("%.3f", static_cast<double>(p.cases) / p.runs) << " over all runs)";
  if (box.restricted == 0) {
    out << "; it restricts no factor\n";
    return;
  }
  out << ". It restricts:\n";
  std::vector<std::vector<std::string>> rows{{"factor", "box", "range", "quasi-p"}};
  size_t widths[4] = {};
  for (size_t f = 0; f < design.factors.size(); ++f) {
    if (!p.restricts[f]) {
      continue;
    }
    rows.push_back({design.factors[f].name,
                    "[" + shown("%.4g", box.box.low[f]) + ", " + shown("%.4g", box.box.high[f]) + "]",
                    "[" + shown("%.4g", discovery.rangeLow[f]) + ", " + shown("%.4g", discovery.rangeHigh[f]) + "]",
                    shown("%.2g", p.quasiP[f])});
  }
  for (const auto& row : rows) {
    for (size_t c = 0; c < 4; ++c) {
      widths[c] = std::max(widths[c], row[c].size());
    }
  }
  for (const auto& row : rows) {
    out << "   ";
    for (size_t c = 0; c < 4; ++c) {
      out << ' ' << row[c] << (c < 3 ? std::string(widths[c] - row[c].size() + 1, ' ') : "");
    }
    out << '\n';
  }
}
