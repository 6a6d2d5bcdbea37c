/*
 * Turns the runs of an ensemble into sensitivity results per outcome and writes them as a CSV
 * table and a readable summary. analyseOutcome computes the indices that the design's method
 * allows, the rank correlations and a ranking of the factors; both writers then only format that
 * result. Rows of the design table and entries of the outcome's values are matched by position,
 * and factors by their index in the design, so these orders must agree throughout. The CSV keeps
 * the design's factor order and fuller precision, while the summary follows the ranking and
 * rounds.
 */
#include "ensemble/sensitivityReport.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "data/csvText.h"

namespace {

// Full precision; NaN for undefined.
std::string fullPrecision(double value) { return std::isnan(value) ? "NaN" : shortestReal(value); }

// NaN becomes "-". The buffer limits the text to 63 characters, so a longer result would be cut.
std::string formatted(const char* format, double value) {
  if (std::isnan(value)) {
    return "-";
  }
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string plural(int count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Factor indices sorted by `key`, largest first, NaN last, ties in design order.
std::vector<size_t> rankedBy(size_t count, auto key) {
  // Sorts indices rather than values, so that the result can address any array kept in factor
  // order. Keys 0.2, NaN, 0.5 give 2, 0, 1.
  std::vector<size_t> order(count);
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    double ka = key(a);
    double kb = key(b);
    // A plain > is false both ways against NaN, which would make NaN tie with every number and
    // break the strict ordering that stable_sort requires.
    if (std::isnan(kb)) {
      return !std::isnan(ka);
    }
    return ka > kb;
  });
  return order;
}

}  // namespace

// A level of 0.95 gives "95 %".
std::string levelPercent(double level) { return formatted("%g", 100 * level) + " %"; }

// An analysis can be present and still have no factors, when no trajectory or block was complete;
// that counts as having no indices.
bool OutcomeSensitivity::hasIndices() const {
  return (morris && !morris->factors.empty()) || (sobol && !sobol->factors.empty());
}

// The conditional picks the counter to increment. Any status not listed, "cancelled" included,
// counts as not run, so the six kinds add up to the total.
RunCounts countRuns(const std::vector<RunRecord>& status) {
  RunCounts counts;
  for (const RunRecord& run : status) {
    ++counts.total;
    const std::string& s = run.status;
    ++(s == "completed"    ? counts.completed
       : s == "stopped"    ? counts.stopped
       : s == "timeout"    ? counts.timeout
       : s == "crashed"    ? counts.crashed
       : s == "incomplete" ? counts.incomplete
                           : counts.notRun);
  }
  return counts;
}

// Fills morris or sobol according to the design's method and leaves both unset for other designs.
// `values` must hold one entry for each row of the table, in the same order, with a non-finite
// value where a run gave no result.
OutcomeSensitivity analyseOutcome(const AnalysisDesign& design, const DesignTable& table, const std::string& outcome,
                                  const std::vector<double>& values, const BootstrapSettings& bootstrap) {
  OutcomeSensitivity result;
  result.outcome = outcome;
  // Counts the finite values only; this is the count reported with the Spearman correlation.
  result.runs = static_cast<int>(std::count_if(values.begin(), values.end(), [](double v) { return std::isfinite(v); }));
  const size_t k = design.factors.size();
  if (design.method == DesignMethod::morris) {
    std::vector<FactorScale> scales;
    for (const AnalysisFactor& factor : design.factors) {
      scales.push_back(factor.scale);
    }
    result.morris = morrisEffects(table.runs, values, scales, bootstrap);
  } else if (design.method == DesignMethod::saltelli) {
    result.sobol = sobolIndices(table.runs, values, static_cast<int>(k), bootstrap);
  }
  // One buffer serves all factors: each pass overwrites every entry with that factor's column, row
  // for row beside `values`.
  std::vector<double> column(table.runs.size());
  for (size_t f = 0; f < k; ++f) {
    for (size_t r = 0; r < table.runs.size(); ++r) {
      column[r] = table.runs[r].factors[f];
    }
    result.spearman.push_back(spearmanCorrelation(column, values));
  }
  // The ranking uses the strongest measure at hand: mu*, else the total index, else the
  // correlation. A Morris or Saltelli design without a complete trajectory or block therefore
  // still gets a ranking, from the correlations.
  if (result.morris && !result.morris->factors.empty()) {
    result.ranking = rankedBy(k, [&](size_t f) { return result.morris->factors[f].muStar; });
  } else if (result.sobol && !result.sobol->factors.empty()) {
    result.ranking = rankedBy(k, [&](size_t f) { return result.sobol->factors[f].total; });
  } else {
    // The sign gives only the direction, so a correlation of -0.8 ranks above one of 0.3.
    result.ranking = rankedBy(k, [&](size_t f) { return std::fabs(result.spearman[f]); });
  }
  return result;
}

// Writes one row per measure: four for a factor with Morris effects, three with Sobol indices,
// otherwise one. Two outcomes and three factors of a Morris design give 2 * 3 * 4 = 24 rows below
// the header.
void writeSensitivityCsv(std::ostream& out, const AnalysisDesign& design,
                         const std::vector<OutcomeSensitivity>& results) {
  out << "outcome,factor,measure,value,low,high,count\n";
  for (const OutcomeSensitivity& r : results) {
    for (size_t f = 0; f < design.factors.size(); ++f) {
      std::string prefix = csvField(r.outcome) + "," + csvField(design.factors[f].name) + ",";
      // The count is of trajectories, blocks or runs, depending on the measure. Without an
      // interval, low and high stay empty but their commas remain, as in "0.5,,,10", so every row
      // has seven columns.
      auto row = [&](const char* measure, double value, const Interval* interval, int count) {
        out << prefix << measure << ',' << fullPrecision(value) << ',';
        if (interval != nullptr) {
          out << fullPrecision(interval->low) << ',' << fullPrecision(interval->high);
        } else {
          out << ',';
        }
        out << ',' << count << '\n';
      };
      if (r.morris && !r.morris->factors.empty()) {
        const MorrisFactor& m = r.morris->factors[f];
        int used = r.morris->trajectories.used;
        row("mu_star", m.muStar, &m.muStarInterval, used);
        row("mu", m.mu, nullptr, used);
        row("sigma", m.sigma, nullptr, used);
      }
      if (r.sobol && !r.sobol->factors.empty()) {
        const SobolFactor& s = r.sobol->factors[f];
        row("S1", s.first, &s.firstInterval, r.sobol->blocks.used);
        row("ST", s.total, &s.totalInterval, r.sobol->blocks.used);
      }
      row("spearman", r.spearman[f], nullptr, r.runs);
    }
  }
}

namespace {

// Two runs timed out and one crashed are listed as "2 timed out, 1 crashed"; kinds with a count of
// zero are not mentioned.
void writeLeftOut(std::ostream& out, const RunCounts& runs) {
  out << "Runs: " << runs.completed << " of " << runs.total << " completed";
  if (runs.leftOut() == 0) {
    out << ", none left out.\n";
    return;
  }
  out << "; " << runs.leftOut() << " left out (";
  std::string causes;
  const std::pair<int, const char*> kinds[] = {
      {runs.stopped, "stopped by an error"}, {runs.timeout, "timed out"}, {runs.crashed, "crashed"},
      {runs.incomplete, "incomplete (still being written)"}, {runs.notRun, "not run"}};
  for (auto [count, what] : kinds) {
    if (count > 0) {
      causes += (causes.empty() ? "" : ", ") + std::to_string(count) + " " + what;
    }
  }
  out << causes << ").\n";
}

size_t nameWidth(const AnalysisDesign& design) {
  // Starts at the length of the heading "factor", so that short names still line up below it.
  size_t width = 6;
  for (const AnalysisFactor& factor : design.factors) {
    width = std::max(width, factor.name.size());
  }
  return width;
}

std::string padded(const std::string& text, size_t width) {
  // The comparison keeps the unsigned subtraction from wrapping; text longer than the column is
  // kept whole and shifts the rest of its line.
  return text + std::string(width > text.size() ? width - text.size() : 0, ' ');
}

std::string withInterval(const char* format, double value, const Interval& interval) {
  return formatted(format, value) + " [" + formatted(format, interval.low) + ", " +
         formatted(format, interval.high) + "]";
}

// Expects `r.ranking` to hold valid factor indices, as analyseOutcome leaves it.
void writeOutcome(std::ostream& out, const AnalysisDesign& design, const OutcomeSensitivity& r) {
  const size_t width = nameWidth(design);
  out << '\n' << r.outcome << ": ";
  if (r.morris) {
    out << plural(r.morris->trajectories.used, "complete trajectory", "complete trajectories");
    if (r.morris->trajectories.dropped > 0) {
      out << ", " << plural(r.morris->trajectories.dropped, "incomplete one", "incomplete ones") << " left out";
    }
  } else if (r.sobol) {
    out << plural(r.sobol->blocks.used, "complete block", "complete blocks");
    if (r.sobol->blocks.dropped > 0) {
      out << ", " << plural(r.sobol->blocks.dropped, "incomplete one", "incomplete ones") << " left out whole";
    }
  } else {
    out << plural(r.runs, "run", "runs");
  }
  out << '\n';
  // These two decide which columns appear, in the heading and in the rows alike; the optionals
  // themselves only say which analysis was tried.
  bool morris = r.morris && !r.morris->factors.empty();
  bool sobol = r.sobol && !r.sobol->factors.empty();
  if ((r.morris || r.sobol) && !morris && !sobol) {
    out << "  no indices: no complete " << (r.morris ? "trajectory" : "block") << '\n';
  }
  // Written as a negation so that a NaN variance is caught as well as zero. Only the summary drops
  // the columns; the CSV still gets the S1 and ST rows.
  if (sobol && !(r.sobol->variance > 0)) {
    out << "  no indices: the outcome does not vary\n";
    sobol = false;
  }
  out << "  " << padded("factor", width);
  if (morris) {
    // The widths must match those of the rows below. In exponent form a value such as 1.234e-05
    // takes 9 characters, so mu* with its bounds takes 9 + 2 + 9 + 2 + 9 + 1 = 32 of the 34.
    out << "  " << padded("mu* [interval]", 34) << padded("mu", 12) << padded("sigma", 12);
  }
  if (sobol) {
    out << "  " << padded("S1 [interval]", 26) << padded("ST [interval]", 26);
  }
  out << "Spearman\n";
  for (size_t f : r.ranking) {
    out << "  " << padded(design.factors[f].name, width) << "  ";
    if (morris) {
      const MorrisFactor& m = r.morris->factors[f];
      out << padded(withInterval("%.4g", m.muStar, m.muStarInterval), 34) << padded(formatted("%.4g", m.mu), 12)
          << padded(formatted("%.4g", m.sigma), 12);
    }
    if (sobol) {
      const SobolFactor& s = r.sobol->factors[f];
      out << padded(withInterval("%.3f", s.first, s.firstInterval), 26)
          << padded(withInterval("%.3f", s.total, s.totalInterval), 26);
    }
    out << formatted("%+.3f", r.spearman[f]) << '\n';
  }
}

}  // namespace

void writeSensitivitySummary(std::ostream& out, const std::string& ensemble, const AnalysisDesign& design,
                             const RunCounts& runs, const std::vector<OutcomeSensitivity>& results,
                             const BootstrapSettings& bootstrap) {
  out << "Sensitivity of the ensemble " << ensemble << " (" << design.methodName << " design, "
      << plural(static_cast<int>(design.factors.size()), "factor", "factors") << ", "
      << plural(static_cast<int>(results.size()), "outcome", "outcomes") << ")\n";
  writeLeftOut(out, runs);
  if (design.method == DesignMethod::morris) {
    out << "Morris: elementary effects per whole range of each factor; a trajectory with a run left out is left out "
           "whole.\n";
  } else if (design.method == DesignMethod::saltelli) {
    out << "Sobol indices: first order by Saltelli's 2010 estimator, total by Jansen's; a block with a run left "
           "out is left out whole.\n";
  } else {
    out << "The " << design.methodName
        << " design gives no Morris or Sobol indices (those need method morris or saltelli): rank correlations "
           "only.\n";
  }
  // Only Morris and Saltelli designs reach this line, which is why the choice between trajectories
  // and blocks needs just one test.
  if (design.method != DesignMethod::other) {
    out << "Intervals: " << levelPercent(bootstrap.level) << " bootstrap percentile intervals from "
        << bootstrap.resamples << " resamples of the " << (design.method == DesignMethod::morris ? "trajectories" : "blocks")
        << ", seed " << bootstrap.seed << ".\n";
  }
  out << "Spearman: rank correlation of the outcome with the factor over every completed run.\n";
  for (const OutcomeSensitivity& r : results) {
    writeOutcome(out, design, r);
  }
}
