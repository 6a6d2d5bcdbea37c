/*
 * Marks each usable run of an ensemble as a case or not, searches the factors for boxes rich in
 * cases with PRIM, and writes the boxes out. parseCondition turns text into clauses; discover
 * applies them and keeps two parallel lists, factor values and case flags. findBox finds one box
 * with its p-value and stability, and discover repeats it on the runs outside the boxes so far.
 * The writers need the design's factors in the order of the table's.
 */
#include "analysis/discovery.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <atomic>
#include <limits>
#include <random>

#include <boost/math/distributions/binomial.hpp>

#include "analysis/coreWorkers.h"
#include "data/csvText.h"

namespace {

// Strips spaces and tabs at both ends; text of nothing else becomes empty, which parseClause
// relies on to notice a missing outcome or number.
std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) {
    return "";
  }
  return text.substr(first, text.find_last_not_of(" \t") + 1 - first);
}

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

std::string fullPrecision(double value) { return std::isnan(value) ? "NaN" : shortestReal(value); }

std::string shown(const char* format, double value) {
  char text[48];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

bool ConditionClause::holds(double value) const {
  switch (kind) {
    case Kind::below: return value < threshold;
    case Kind::atMost: return value <= threshold;
    case Kind::above: return value > threshold;
    case Kind::atLeast: return value >= threshold;
  }
  return false;
}

namespace {

// Splits one clause at its first < or >; `text` is the whole condition, for the messages. In 'x <=
// 5' the sign is at 2 and orEqual is true, so the number is read from 4.
ConditionClause parseClause(const std::string& clause, const std::string& text) {
  ConditionClause condition;
  const size_t at = clause.find_first_of("<>");
  if (at == std::string::npos) {
    throw std::invalid_argument("expected 'OUTCOME < VALUE' (or <=, >, >=; several joined by 'and') or 'stopped', got '" +
                                text + "'");
  }
  const bool orEqual = at + 1 < clause.size() && clause[at + 1] == '=';
  const bool less = clause[at] == '<';
  condition.kind = less ? (orEqual ? ConditionClause::Kind::atMost : ConditionClause::Kind::below)
                        : (orEqual ? ConditionClause::Kind::atLeast : ConditionClause::Kind::above);
  condition.outcome = trimmed(clause.substr(0, at));
  const std::string number = trimmed(clause.substr(at + (orEqual ? 2 : 1)));
  if (condition.outcome.empty()) {
    throw std::invalid_argument("the condition '" + text + "' names no outcome before its " + (less ? "<" : ">"));
  }
  // from_chars stops at the first character it cannot use, so `end` must reach the end of the
  // text: '5x' is refused. It also reads 'inf' and 'nan', which the finite check turns away.
  auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), condition.threshold);
  if (number.empty() || error != std::errc() || end != number.data() + number.size() ||
      !std::isfinite(condition.threshold)) {
    throw std::invalid_argument("the threshold '" + number + "' of the condition '" + text + "' is not a number");
  }
  return condition;
}

// The one-sided binomial p-value of `cases` or more among `runs` at `rate`.
double excessPValue(int cases, int runs, double rate) {
  // Zero or more cases is certain. It must return here, since the cdf below would be asked for -1
  // successes, outside the distribution's domain.
  if (cases == 0 || runs == 0) {
    return 1;
  }
  // Written as a negation so that a NaN rate ends here too; at rate 0 even one case is impossible.
  if (!(rate > 0)) {
    return 0;
  }
  if (rate >= 1) {
    return 1;
  }
  const boost::math::binomial chance(runs, rate);
  // The complement at cases - 1 is the chance of `cases` or more: for 2 cases in 2 runs at rate
  // 0.5, 0.25. Taken directly, it keeps small p-values that 1 - cdf would round away.
  return boost::math::cdf(boost::math::complement(chance, cases - 1));
}

// The box of `factors` (by factor, then run) with its p-value against the
// rate of cases `rate` and, from settings.resamples resamples of the runs
// (resample b drawn by a twister seeded with (seed, box, b), on as many
// threads as there are cores), the share whose box restricts each factor.
FoundBox findBox(const std::vector<std::vector<double>>& factors, const std::vector<bool>& isCase,
                 const DiscoverySettings& settings, PrimSettings prim, double rate, int number) {
  FoundBox found;
  const PrimRuns runs(factors, isCase);
  found.prim = ::prim(runs, prim);
  const PrimResult& p = found.prim;
  // A box that restricts nothing says nothing about the factors, so it gets 1 whatever its cases.
  found.pValue = p.box.restricted == 0 ? 1 : excessPValue(p.box.cases, p.box.runs, rate);
  // A step the caller asked for belongs to the trajectory on the real runs; each resample has its
  // own trajectory and takes its own best box.
  prim.step = -1;
  const size_t n = isCase.size();
  const size_t k = factors.size();
  const auto resamples = static_cast<size_t>(std::max(0, settings.resamples));
  std::vector<std::vector<bool>> restricted(resamples);
  std::atomic<size_t> next{0};
  // A resample is the runs each counted as often as it is drawn.
  auto worker = [&] {
    std::vector<std::uint32_t> draws(n);
    // next++ hands each resample to one thread. Each writes only restricted[b], a vector of its
    // own, so no lock is needed, and runOnCores joins the threads before the counts are read.
    for (size_t b = next++; b < resamples; b = next++) {
      // The 64-bit seed goes in as two halves because seed_seq keeps 32 bits of each value. A
      // resample's draws do not depend on which thread runs it.
      std::seed_seq seeds{static_cast<std::uint32_t>(settings.seed), static_cast<std::uint32_t>(settings.seed >> 32),
                          static_cast<std::uint32_t>(number), static_cast<std::uint32_t>(b)};
      std::mt19937_64 random(seeds);
      std::fill(draws.begin(), draws.end(), 0);
      for (size_t i = 0; i < n; ++i) {
        // The counts add up to n: drawing runs 0, 2 and 2 of three gives {1, 0, 2}.
        ++draws[random() % n];
      }
      restricted[b] = ::prim(runs, prim, draws).restricts;
    }
  };
  runOnCores(resamples, worker);
  for (size_t f = 0; f < k; ++f) {
    const auto count = std::count_if(restricted.begin(), restricted.end(), [&](const std::vector<bool>& r) { return r[f]; });
    // If 40 of 50 resamples restrict the factor, its stability is 0.8; with no resamples there is
    // no share, and NaN says so.
    found.stability.push_back(resamples == 0 ? notANumber : static_cast<double>(count) / static_cast<double>(resamples));
  }
  return found;
}

}  // namespace

DiscoveryCondition parseCondition(const std::string& text) {
  DiscoveryCondition condition;
  condition.text = trimmed(text);
  if (condition.text == "stopped") {
    return condition;
  }
  std::string rest = condition.text;
  for (;;) {
    // At the last clause joint is npos and substr takes all that is left. In 'a < 1 and b > 2'
    // joint is 5, and the rest starts at 10, past the 5 characters of ' and '.
    const size_t joint = rest.find(" and ");
    condition.clauses.push_back(parseClause(rest.substr(0, joint), text));
    if (joint == std::string::npos) {
      break;
    }
    rest = rest.substr(joint + 5);
  }
  return condition;
}

// Row r must be the same run in the table, the status list and the outcomes' values. The result is
// also empty when a clause names an unknown outcome.
std::optional<Discovery> discover(const DiscoveryCondition& condition, const DesignTable& table,
                                  const std::vector<RunRecord>& status, const OutcomeTable& outcomes,
                                  const DiscoverySettings& settings) {
  const size_t k = table.factorNames.size();
  std::vector<std::vector<double>> factors(k);
  std::vector<bool> isCase;
  std::vector<const std::vector<double>*> values;
  for (const ConditionClause& clause : condition.clauses) {
    auto named = std::find(outcomes.names.begin(), outcomes.names.end(), clause.outcome);
    if (named == outcomes.names.end()) {
      return std::nullopt;
    }
    values.push_back(&outcomes.values[named - outcomes.names.begin()]);
  }
  for (size_t r = 0; r < table.runs.size(); ++r) {
    bool looked = true;
    bool hit = true;
    if (condition.stops()) {
      const std::string_view s = status[r].status;
      // Runs without a final status are left out rather than counted as non-cases, which would
      // lower the rate.
      looked = s != "not run" && s != "incomplete";
      hit = s != "completed";
    }
    for (size_t c = 0; c < values.size(); ++c) {
      const double value = (*values[c])[r];
      // One value that is not finite drops the whole run, even if another clause already failed,
      // so that runs with missing values do not pass for non-cases.
      looked = looked && std::isfinite(value);
      hit = hit && looked && condition.clauses[c].holds(value);
    }
    if (!looked) {
      continue;
    }
    for (size_t f = 0; f < k; ++f) {
      factors[f].push_back(table.runs.factors[f][r]);
    }
    isCase.push_back(hit);
  }
  // Without this the rate would divide by zero and minmax_element would have no element to point
  // at.
  if (isCase.empty()) {
    return std::nullopt;
  }
  Discovery discovery;
  discovery.condition = condition;
  // Every box is tested against the rate of cases over all runs looked at.
  const double rate = static_cast<double>(std::count(isCase.begin(), isCase.end(), true)) /
                      static_cast<double>(isCase.size());
  FoundBox first = findBox(factors, isCase, settings, settings.prim, rate, 1);
  discovery.prim = std::move(first.prim);
  discovery.pValue = first.pValue;
  discovery.stability = std::move(first.stability);
  // Taken before covering, which replaces `factors` by the runs outside the boxes.
  for (const std::vector<double>& f : factors) {
    auto [low, high] = std::minmax_element(f.begin(), f.end());
    discovery.rangeLow.push_back(*low);
    discovery.rangeHigh.push_back(*high);
  }
  // Covering: the runs outside the boxes so far, while the last box was
  // significant and cases remain.
  PrimSettings later = settings.prim;
  // A step asked for refers to the first box's trajectory; later boxes choose their own.
  later.step = -1;
  const Box* last = &discovery.prim.box.box;
  bool significant = discovery.pValue < settings.prim.significance;
  // The first box counts towards settings.boxes: with 5, at most 4 more are found, and with 1 the
  // loop is skipped.
  while (significant && 1 + static_cast<int>(discovery.further.size()) < settings.boxes) {
    std::vector<std::vector<double>> outside(k);
    std::vector<bool> outsideCase;
    for (size_t r = 0; r < isCase.size(); ++r) {
      if (last->holds(factors, r)) {
        continue;
      }
      for (size_t f = 0; f < k; ++f) {
        outside[f].push_back(factors[f][r]);
      }
      outsideCase.push_back(isCase[r]);
    }
    if (std::count(outsideCase.begin(), outsideCase.end(), true) == 0) {
      break;
    }
    factors = std::move(outside);
    isCase = std::move(outsideCase);
    FoundBox next = findBox(factors, isCase, settings, later, rate, 2 + static_cast<int>(discovery.further.size()));
    significant = next.pValue < settings.prim.significance;
    if (!significant) {
      break;
    }
    discovery.further.push_back(std::move(next));
    // push_back may move the elements, so the pointer is taken afresh after it.
    last = &discovery.further.back().prim.box.box;
  }
  return discovery;
}

// One row for each step of the first box's trajectory, numbered from 0; the trajectories of
// further boxes are not written.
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
  out << "factor,low,high,range_low,range_high,restricted,quasi_p,stability,box\n";
  // One row per factor, restricted or not. The range columns are those over all runs looked at,
  // even for boxes found on fewer runs.
  auto rows = [&](const PrimResult& p, const std::vector<double>& stability, size_t number) {
    for (size_t f = 0; f < design.factors.size(); ++f) {
      out << csvField(design.factors[f].name) << ',' << fullPrecision(p.box.box.low[f]) << ','
          << fullPrecision(p.box.box.high[f]) << ',' << fullPrecision(discovery.rangeLow[f]) << ','
          << fullPrecision(discovery.rangeHigh[f]) << ',' << (p.restricts[f] ? 1 : 0) << ','
          << fullPrecision(p.quasiP[f]) << ',' << fullPrecision(stability[f]) << ',' << number << '\n';
    }
  };
  rows(discovery.prim, discovery.stability, 1);
  for (size_t b = 0; b < discovery.further.size(); ++b) {
    rows(discovery.further[b].prim, discovery.further[b].stability, b + 2);
  }
}

namespace {

// A box's runs, cases, coverage and density, and the table of its
// restrictions with their quasi-p-values and stability.
void writeBoxLines(std::ostream& out, const AnalysisDesign& design, const Discovery& discovery, const PrimResult& p,
                   const std::vector<double>& stability, double pValue, int resamples, double significance) {
  const BoxStep& box = p.box;
  out << "  It holds " << box.runs << " runs, " << box.cases << " of them cases: coverage "
      << shown("%.3f", box.coverage) << ", density " << shown("%.3f", box.density) << " ("
      << shown("%.3f", static_cast<double>(p.cases) / p.runs) << " over the " << p.runs
      << " runs it was found among; p = " << shown("%.2g", pValue)
      << " that as many cases fall in as many runs at the rate over all runs"
      << (pValue < significance ? "" : ", not significant: the box may be chance") << ")";
  if (box.restricted == 0) {
    out << "; it restricts no factor\n";
    return;
  }
  out << ". It restricts (stability: the share of " << resamples << " resamples of the runs whose box restricts it too):\n";
  std::vector<std::vector<std::string>> rows{{"factor", "box", "range", "quasi-p", "stability"}};
  constexpr size_t columns = 5;
  size_t widths[columns] = {};
  for (size_t f = 0; f < design.factors.size(); ++f) {
    if (!p.restricts[f]) {
      continue;
    }
    rows.push_back({design.factors[f].name,
                    "[" + shown("%.4g", box.box.low[f]) + ", " + shown("%.4g", box.box.high[f]) + "]",
                    "[" + shown("%.4g", discovery.rangeLow[f]) + ", " + shown("%.4g", discovery.rangeHigh[f]) + "]",
                    shown("%.2g", p.quasiP[f]), shown("%.0f %%", 100 * stability[f])});
  }
  for (const auto& row : rows) {
    for (size_t c = 0; c < columns; ++c) {
      widths[c] = std::max(widths[c], row[c].size());
    }
  }
  for (const auto& row : rows) {
    out << "   ";
    for (size_t c = 0; c < columns; ++c) {
      // Padding fills the column and one space more, so 'box' in a column of width 10 gets 8
      // spaces after it. The last column gets none, leaving no trailing blanks.
      out << ' ' << row[c] << (c + 1 < columns ? std::string(widths[c] - row[c].size() + 1, ' ') : "");
    }
    out << '\n';
  }
}

}  // namespace

void writeDiscoverySummary(std::ostream& out, const AnalysisDesign& design, const Discovery& discovery,
                           const DiscoverySettings& settings) {
  const PrimResult& p = discovery.prim;
  const bool stops = discovery.condition.stops();
  out << "\nScenario discovery: " << discovery.condition.text << " (PRIM: peels of "
      << shown("%g", 100 * settings.prim.peel) << " % and pastes of " << shown("%g", 100 * settings.prim.paste)
      << " % of a box's runs, boxes of at least " << shown("%g", 100 * settings.prim.leastMass) << " % of the runs)\n";
  out << "  " << p.cases << " of " << p.runs << (stops ? " runs with a final status did not complete"
                                                     : " completed runs with a value meet the condition");
  if (p.cases == 0) {
    out << ": no box to find\n";
    return;
  }
  // `peeled` is the box as it stood on the trajectory, while p.box, written by writeBoxLines, is
  // the one left after the dropped restrictions.
  const BoxStep& peeled = p.trajectory[p.chosen];
  out << ".\n  Box 1 is step " << p.chosen << " of " << p.trajectory.size() - 1 << " on the peeling trajectory, "
      << (settings.prim.step >= 0 ? "as asked for (--box)" : "the highest coverage times density") << " (coverage "
      << shown("%.3f", peeled.coverage) << ", density " << shown("%.3f", peeled.density) << ", " << peeled.restricted
      << (peeled.restricted == 1 ? " factor" : " factors") << " restricted)";
  if (!p.dropped.empty()) {
    std::string names;
    for (size_t f : p.dropped) {
      names += (names.empty() ? "" : ", ") + design.factors[f].name;
    }
    out << ", less " << p.dropped.size() << (p.dropped.size() == 1 ? " restriction" : " restrictions")
        << " that chance explains (quasi-p " << shown("%g", settings.prim.significance) << " or more: " << names << ")";
  }
  out << ".\n";
  writeBoxLines(out, design, discovery, p, discovery.stability, discovery.pValue, settings.resamples,
                settings.prim.significance);
  for (size_t b = 0; b < discovery.further.size(); ++b) {
    const FoundBox& next = discovery.further[b];
    // Box 2 reads 'outside box 1' and box 3 'outside boxes 1 to 2', as box b + 2 follows b + 1
    // others.
    out << "  Box " << b + 2 << ", on the runs outside box" << (b == 0 ? " 1" : "es 1 to " + std::to_string(b + 1))
        << " (" << next.prim.cases << " cases of " << next.prim.runs << " runs):\n";
    writeBoxLines(out, design, discovery, next.prim, next.stability, next.pValue, settings.resamples,
                  settings.prim.significance);
  }
  // If the first box was not significant, covering did not start, so nothing is said of further
  // boxes. The settings must be those given to discover.
  if (discovery.pValue < settings.prim.significance) {
    out << "  No further box is significant (p < " << shown("%g", settings.prim.significance) << ") among the runs left"
        << (static_cast<int>(discovery.further.size()) + 1 >= settings.boxes ? ", or the most boxes (" +
                                                                                    std::to_string(settings.boxes) +
                                                                                    ") are found"
                                                                              : std::string())
        << ".\n";
  }
}
