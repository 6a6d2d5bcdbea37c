/*
 * Computes how strongly each factor or group of factors moves an ensemble's outcomes, then writes
 * the figures as a long-form CSV table and as a plain text summary. analyseOutcome handles one
 * outcome: it runs the estimators that the design allows, then derives the cautions and rankings
 * from their results. addValueCautions extends such a finished result, and the two writers only
 * read it. Design table, run status and outcome values are matched by row position, so they must
 * share one order and length. In a design of groups the Morris and Sobol entries are indexed by
 * group, while the Spearman and given-data entries stay indexed by factor.
 */
#include "analysis/sensitivityReport.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numeric>

#include "data/csvText.h"

namespace {

// Full precision; NaN for undefined.
std::string fullPrecision(double value) { return std::isnan(value) ? "NaN" : shortestReal(value); }

// Text for the summary, where an undefined figure shows as a dash; the CSV goes through
// fullPrecision instead and says NaN. The format must hold exactly one conversion for a double,
// and text beyond 63 characters is cut off by snprintf.
std::string formatted(const char* format, double value) {
  if (std::isnan(value)) {
    return "-";
  }
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Only a count of 1 takes the singular, so 0 reads as "0 factors".
std::string plural(int count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Factor indices sorted by `key`, largest first, NaN last, ties in design order.
std::vector<size_t> rankedBy(size_t count, auto key) {
  std::vector<size_t> order(count);
  std::iota(order.begin(), order.end(), size_t{0});
  // NaN compares false with everything, so a plain ka > kb would make it equal to every number and
  // break the strict weak ordering the sort requires. Here a number goes before NaN, and two NaNs
  // are equal. Keys 0.2, NaN, 0.7, 0.2 give the order 2, 0, 3, 1: the stable sort keeps index 0
  // ahead of 3.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    double ka = key(a);
    double kb = key(b);
    if (std::isnan(kb)) {
      return !std::isnan(ka);
    }
    return ka > kb;
  });
  return order;
}

// Reads the Morris, Sobol and given-data results already stored in the result, so it has to run
// after all of them. The lines are appended, in the order in which the summary later prints them.
void addCautions(const AnalysisDesign& design, OutcomeSensitivity& result) {
  auto add = [&](const std::vector<std::string>& lines) {
    result.cautions.insert(result.cautions.end(), lines.begin(), lines.end());
  };
  if (result.morris) {
    add(blockCautions(result.morris->trajectories, fewestTrajectories, "trajectories"));
  }
  if (result.sobol) {
    add(blockCautions(result.sobol->blocks, fewestBlocks, "blocks"));
    std::vector<NamedIndex> indices;
    // In a design of groups f counts groups here, since the Sobol estimators were asked for one
    // entry per group. With no complete block the list is empty and only the block caution above
    // can appear.
    for (size_t f = 0; f < result.sobol->factors.size(); ++f) {
      const SobolFactor& s = result.sobol->factors[f];
      indices.push_back({"S1 of " + design.indexName(f), s.first, s.firstInterval});
      indices.push_back({"ST of " + design.indexName(f), s.total, s.totalInterval});
    }
    add(rangeCautions(indices));
  }
  const GivenDataResult& given = result.given;
  if (given.finiteRuns > given.runs) {
    result.cautions.push_back("note: the given-data measures rest on a random " + std::to_string(given.runs) + " of the " +
                              std::to_string(given.finiteRuns) +
                              " runs with a value, the most they take (so that their time and memory stay bounded)");
  }
  // A constant outcome replaces the check on class sizes: with nothing varying, the number of runs
  // in a class no longer matters.
  if (given.constant) {
    result.cautions.push_back("caution: the outcome takes one value in all " + std::to_string(given.runs) +
                              " runs: no factor moves it, and the given-data measures are undefined");
  } else if (!given.factors.empty()) {
    // Starting from all runs gives the minimum an upper bound, and the loop lowers it to the
    // smallest class found in any factor. One thinly filled factor is therefore enough to raise
    // the caution for the whole outcome.
    int fewest = given.runs;
    for (const GivenDataFactor& g : given.factors) {
      fewest = std::min(fewest, g.fewestInClass);
    }
    if (fewest < fewestRunsInClass) {
      result.cautions.push_back("caution: the given-data measures rest on " + std::to_string(given.runs) +
                                " runs, as few as " + std::to_string(fewest) + " in a factor's class (under " +
                                std::to_string(fewestRunsInClass) +
                                "): S1 given, delta, PAWN and their intervals mean little");
    }
  }
}

}  // namespace

// The %g format drops trailing zeros and rounding noise from the product: a level of 0.95 prints
// as "95 %", 0.999 as "99.9 %".
std::string levelPercent(double level) { return formatted("%g", 100 * level) + " %"; }

// An estimator that ran can still have produced nothing, as its factors stay empty when no
// trajectory or block is complete. Both the optional and the list have to be checked before an
// entry is read.
bool OutcomeSensitivity::hasIndices() const {
  return (morris && !morris->factors.empty()) || (sobol && !sobol->factors.empty());
}

RunCounts countRuns(const std::vector<RunRecord>& status) {
  RunCounts counts;
  for (const RunRecord& run : status) {
    ++counts.total;
    const std::string_view s = run.status;
    // The chained conditional yields a reference to one counter, which the increment then changes,
    // so each run lands in exactly one of them. Any status text not listed here counts as not run,
    // so a new status needs its own branch.
    ++(s == "completed"    ? counts.completed
       : s == "stopped"    ? counts.stopped
       : s == "timeout"    ? counts.timeout
       : s == "crashed"    ? counts.crashed
       : s == "incomplete" ? counts.incomplete
                           : counts.notRun);
  }
  return counts;
}

// The order of steps matters: indices, rank correlations and given-data measures come first,
// because the cautions and the rankings at the end are built from them. The values hold one entry
// per row of the table, with a non-finite entry for a run without a value.
OutcomeSensitivity analyseOutcome(const AnalysisDesign& design, const DesignTable& table, const std::string& outcome,
                                  const std::vector<double>& values, const OutcomeLosses& losses,
                                  const BootstrapSettings& bootstrap) {
  OutcomeSensitivity result;
  result.outcome = outcome;
  result.losses = losses;
  result.runs = static_cast<int>(std::count_if(values.begin(), values.end(), [](double v) { return std::isfinite(v); }));
  const size_t k = design.factors.size();
  // Stays empty for a design without groups, which morrisEffects takes as every factor standing on
  // its own.
  std::vector<std::vector<int>> groups;
  for (const AnalysisGroup& group : design.groups) {
    groups.push_back(group.factors);
  }
  if (design.method == DesignMethod::morris) {
    std::vector<FactorScale> scales;
    for (const AnalysisFactor& factor : design.factors) {
      scales.push_back(factor.scale);
    }
    result.morris = morrisEffects(table.runs, values, scales, bootstrap, groups);
  } else if (design.method == DesignMethod::saltelli) {
    // The estimator needs the count of AB points in a block, which is one per group when factors
    // are moved together. Ten factors in three groups give 3 here, not 10.
    const int factors = static_cast<int>(groups.empty() ? k : groups.size());
    // With replicates, design.samples is the number of blocks in each, and the intervals come from
    // the spread between replicates, so only the level of the bootstrap settings is used. A single
    // replicate has no such spread and falls back on resampling its blocks.
    result.sobol = design.replicates > 1 ? replicatedSobolIndices(table.runs, values, factors, design.samples,
                                                                 bootstrap.level, design.secondOrder)
                                         : sobolIndices(table.runs, values, factors, bootstrap, design.secondOrder);
    // The chart's bands need no more than 200 resamples at each count.
    result.convergence = sobolConvergence(table.runs, values, factors, design.replicates > 1 ? design.samples : 0,
                                          design.secondOrder,
                                          {std::min(bootstrap.resamples, 200), bootstrap.seed, bootstrap.level});
  }
  const std::vector<std::vector<double>>& columns = table.runs.factors;
  // Filled for every design method, one entry per factor, because the CSV and the summary index it
  // without a check and the ranking falls back on it when nothing better exists.
  for (size_t f = 0; f < k; ++f) {
    result.spearman.push_back(spearmanCorrelation(columns[f], values));
  }
  // Given data needs independent draws: every run of a grid, random, lhs or
  // sobol design; the A and B points of a Saltelli design (its AB points
  // repeat their coordinates); none of a Morris design, whose points each
  // repeat all but one coordinate of the one before.
  if (design.method == DesignMethod::saltelli) {
    // A masked copy keeps the rows lined up with the factor columns, which erasing the rows would
    // not, and leaves the caller's values whole for the other measures. Points 0 and 1 stay, so a
    // block of a three-factor design without second-order points contributes 2 of its 5 runs.
    std::vector<double> independent = values;
    for (size_t r = 0; r < table.runs.size(); ++r) {
      if (table.runs.point[r] > 1) {
        independent[r] = std::numeric_limits<double>::quiet_NaN();
      }
    }
    result.given = givenDataIndices(columns, independent, bootstrap);
  } else if (design.method == DesignMethod::other) {
    result.given = givenDataIndices(columns, values, bootstrap);
  }
  addCautions(design, result);
  // Without a complete trajectory or block the factors lists are empty and the key would read past
  // their end, so the group ranking is then left empty. writeOutcome prints the group table only
  // when there are indices.
  if (!groups.empty() && result.hasIndices()) {
    result.groupRanking = result.morris ? rankedBy(groups.size(), [&](size_t g) { return result.morris->factors[g].muStar; })
                                        : rankedBy(groups.size(), [&](size_t g) { return result.sobol->factors[g].total; });
  }
  // The Morris and Sobol entries belong to groups here, so indexing them by factor would give
  // wrong figures or run off the list. Factors are ranked by delta instead, or by the size of the
  // rank correlation when there are no given-data measures, as in a Morris design.
  if (!groups.empty()) {
    result.ranking = result.given.factors.empty()
                         ? rankedBy(k, [&](size_t f) { return std::fabs(result.spearman[f]); })
                         : rankedBy(k, [&](size_t f) { return result.given.factors[f].delta; });
  } else if (result.morris && !result.morris->factors.empty()) {
    result.ranking = rankedBy(k, [&](size_t f) { return result.morris->factors[f].muStar; });
  } else if (result.sobol && !result.sobol->factors.empty()) {
    result.ranking = rankedBy(k, [&](size_t f) { return result.sobol->factors[f].total; });
  } else if (!result.given.factors.empty()) {
    result.ranking = rankedBy(k, [&](size_t f) { return result.given.factors[f].delta; });
  } else {
    // The last resort uses the absolute value, so that a correlation of -0.8 ranks above one of
    // 0.3. The sign still shows in the printed column.
    result.ranking = rankedBy(k, [&](size_t f) { return std::fabs(result.spearman[f]); });
  }
  return result;
}

// Counts, for each factor, the runs in each quarter of its range and those among them that failed.
// The position comes from the factor's scale, so the quarters of a logarithmic factor are equal in
// the logarithm, not in the value. Status entry i must belong to table row i.
std::vector<QuarterCounts> leftOutByRange(const AnalysisDesign& design, const DesignTable& table,
                                          const std::vector<RunRecord>& status) {
  std::vector<QuarterCounts> counts(design.factors.size());
  for (size_t row = 0; row < table.runs.size(); ++row) {
    const std::string_view s = status[row].status;
    // Runs that never started or are still being written say nothing about where failures occur,
    // so they enter neither the total nor the failures. What remains is completed, or counts as
    // left out.
    if (s == "not run" || s == "incomplete") {
      continue;
    }
    for (size_t f = 0; f < counts.size(); ++f) {
      int q = quarterOf(unitPosition(design.factors[f].scale, table.runs.factors[f][row]));
      ++counts[f].runs[q];
      counts[f].leftOut[q] += s != "completed";
    }
  }
  return counts;
}

// Writes one row per measure rather than one column, so outcomes and designs with different
// measures share a single header. Measures that were not computed have no row at all, while a
// computed but undefined one has a row saying NaN.
void writeSensitivityCsv(std::ostream& out, const AnalysisDesign& design,
                         const std::vector<OutcomeSensitivity>& results) {
  out << "outcome,factor,measure,value,low,high,count\n";
  for (const OutcomeSensitivity& r : results) {
    std::string prefix;
    // Captures the prefix by reference, so the loops below must set it before they write a row. A
    // measure without an interval leaves the low and high cells empty but keeps both commas: mu
    // with value v over 12 trajectories ends in "mu,v,,,12", still seven cells.
    auto row = [&](const char* measure, double value, const Interval* interval, int count) {
      out << prefix << measure << ',' << fullPrecision(value) << ',';
      if (interval != nullptr) {
        out << fullPrecision(interval->low) << ',' << fullPrecision(interval->high);
      } else {
        out << ',';
      }
      out << ',' << count << '\n';
    };
    // Of index i: a factor's, or in a design of groups, a group's.
    auto indexRows = [&](size_t i) {
      if (r.morris && !r.morris->factors.empty()) {
        const MorrisFactor& m = r.morris->factors[i];
        int used = r.morris->trajectories.used;
        row("mu_star", m.muStar, &m.muStarInterval, used);
        row("mu", m.mu, nullptr, used);
        row("sigma", m.sigma, nullptr, used);
      }
      if (r.sobol && !r.sobol->factors.empty()) {
        const SobolFactor& s = r.sobol->factors[i];
        row("S1", s.first, &s.firstInterval, r.sobol->blocks.used);
        row("ST", s.total, &s.totalInterval, r.sobol->blocks.used);
      }
    };
    for (size_t f = 0; f < design.factors.size(); ++f) {
      prefix = csvField(r.outcome) + "," + csvField(design.factors[f].name) + ",";
      // With groups the Morris and Sobol rows are written in the group loop further down, under
      // the groups' names. Calling indexRows with a factor's index would then pair it with an
      // unrelated group.
      if (design.groups.empty()) {
        indexRows(f);
      }
      if (!r.given.factors.empty()) {
        const GivenDataFactor& g = r.given.factors[f];
        row("S1_given", g.first, &g.firstInterval, r.given.runs);
        row("delta", g.delta, &g.deltaInterval, r.given.runs);
        row("pawn", g.pawn, &g.pawnInterval, r.given.runs);
      }
      row("spearman", r.spearman[f], nullptr, r.runs);
    }
    for (size_t g = 0; g < design.groups.size(); ++g) {
      prefix = csvField(r.outcome) + "," + csvField(design.groups[g].name) + ",";
      indexRows(g);
    }
    if (r.sobol) {
      for (const SecondOrderIndex& p : r.sobol->pairs) {
        // These rows bypass the row helper because its prefix names a single factor or group. The
        // two names are joined before csvField sees them, so that the pair is escaped as one cell.
        out << csvField(r.outcome) << ',' << csvField(design.indexName(p.i) + ":" + design.indexName(p.j))
            << ",S2," << fullPrecision(p.value) << ',' << fullPrecision(p.interval.low) << ','
            << fullPrecision(p.interval.high) << ',' << r.sobol->blocks.used << '\n';
      }
    }
  }
}

namespace {

void writeLeftOut(std::ostream& out, const RunCounts& runs) {
  out << "Runs: " << runs.completed << " of " << runs.total << " completed";
  if (runs.leftOut() == 0) {
    out << ", none left out.\n";
    return;
  }
  out << "; " << runs.leftOut() << " left out (";
  std::string causes;
  // Pairs each count with its wording, so that only causes that occurred are listed. The last
  // wording points into the RunCounts passed in, which outlives this array.
  const std::pair<int, const char*> kinds[] = {
      {runs.stopped, "stopped by an error"}, {runs.timeout, "timed out"}, {runs.crashed, "crashed"},
      {runs.incomplete, "incomplete (still being written)"}, {runs.notRun, runs.notRunMeans.c_str()}};
  for (auto [count, what] : kinds) {
    if (count > 0) {
      causes += (causes.empty() ? "" : ", ") + std::to_string(count) + " " + what;
    }
  }
  out << causes << ").\n";
}

// Rows of cells written with each column as wide as its widest cell, two
// blanks apart, the first column to the left and the others as given.
struct TextTable {
  std::vector<std::vector<std::string>> rows;
  std::vector<bool> rightAligned;  // by column; missing: left

  void write(std::ostream& out, const std::string& indent) const {
    std::vector<size_t> widths;
    for (const auto& row : rows) {
      // Rows may differ in length: the maximum only ever widens the list, and a short row never
      // cuts columns that an earlier one opened.
      widths.resize(std::max(widths.size(), row.size()), 0);
      for (size_t c = 0; c < row.size(); ++c) {
        widths[c] = std::max(widths[c], row[c].size());
      }
    }
    for (const auto& row : rows) {
      out << indent;
      for (size_t c = 0; c < row.size(); ++c) {
        // Cannot wrap below zero, since the first pass made each width at least as large as every
        // cell in its column.
        const size_t gap = widths[c] - row[c].size();
        const bool right = c < rightAligned.size() && rightAligned[c];
        if (c > 0) {
          out << "  ";
        }
        if (right) {
          out << std::string(gap, ' ');
        }
        out << row[c];
        // A left-aligned cell at the end of its row gets no padding, so lines carry no trailing
        // blanks.
        if (!right && c + 1 < row.size()) {
          out << std::string(gap, ' ');
        }
      }
      out << '\n';
    }
  }
};

std::string percentText(int part, int whole) {
  // A quarter without runs shows a dash, which sets it apart from "0 %", where runs exist and none
  // was left out. The factor 100.0 makes the division a floating-point one; 1 of 4 gives "25 %".
  return whole == 0 ? "-" : formatted("%.0f", 100.0 * part / whole) + " %";
}

// The quarter of `c` with the highest rate of runs left out.
size_t worstQuarter(const QuarterCounts& c) {
  size_t worst = 0;
  for (size_t q = 1; q < 4; ++q) {
    // Compares the rates by cross-multiplying, which avoids both division and rounding. With 2 of
    // 10 left out in the worst so far and 3 of 12 in this quarter, 3 * 10 = 30 exceeds 2 * 12 =
    // 24, so this quarter takes over. Equal rates keep the earlier quarter, and a starting quarter
    // without runs gives way to the first that has some.
    if (c.runs[q] > 0 && (c.runs[worst] == 0 || c.leftOut[q] * c.runs[worst] > c.leftOut[worst] * c.runs[q])) {
      worst = q;
    }
  }
  return worst;
}

const char* const quarterNames[] = {"0-25 %", "25-50 %", "50-75 %", "75-100 %"};

// The table of the share left out in each quarter of each factor's range.
void writeByRange(std::ostream& out, const AnalysisDesign& design, const std::vector<QuarterCounts>& byRange,
                  const std::string& indent) {
  TextTable table;
  table.rows.push_back({"factor", quarterNames[0], quarterNames[1], quarterNames[2], quarterNames[3]});
  table.rightAligned = {false, true, true, true, true};
  for (size_t f = 0; f < byRange.size(); ++f) {
    const QuarterCounts& c = byRange[f];
    std::vector<std::string> row{design.factors[f].name};
    for (size_t q = 0; q < 4; ++q) {
      row.push_back(percentText(c.leftOut[q], c.runs[q]));
    }
    table.rows.push_back(row);
  }
  table.write(out, indent);
}

// A caution for each factor in whose range `what` ("the runs that did not
// complete") concentrate.
std::vector<std::string> concentrationCautions(const AnalysisDesign& design, const std::vector<QuarterCounts>& byRange,
                                               const std::string& what) {
  std::vector<std::string> cautions;
  for (size_t f = 0; f < byRange.size(); ++f) {
    const QuarterCounts& c = byRange[f];
    const double p = equalRatesPValue(c);
    // The caution depends on the p-value over all four quarters; worstQuarter only chooses which
    // one the text names. A NaN p-value compares false and so raises nothing.
    if (p < concentrationLevel) {
      const size_t worst = worstQuarter(c);
      cautions.push_back("caution: " + what + " concentrate in part of " + design.factors[f].name + "'s range (" +
                         percentText(c.leftOut[worst], c.runs[worst]) + " of those in its " + quarterNames[worst] +
                         " quarter; equal rates p = " + formatted("%.2g", p) + "): the figures describe the rest of the range");
    }
  }
  return cautions;
}

void writeLeftOutByRange(std::ostream& out, const AnalysisDesign& design, const RunCounts& runs,
                         const std::vector<QuarterCounts>& byRange) {
  // Uses the same three causes that leftOutByRange counts as failures. Runs not started or still
  // being written do not bring up the table, which would show only zeros for them.
  if (runs.stopped + runs.timeout + runs.crashed == 0) {
    return;
  }
  out << "Runs that did not complete, by quarter of each factor's range (share of the runs there):\n";
  writeByRange(out, design, byRange, "  ");
  for (const std::string& caution : concentrationCautions(design, byRange, "the runs that did not complete")) {
    out << caution << '\n';
  }
}

// Each number is formatted on its own, so an estimate without an interval still prints its value:
// "0.412 [-, -]".
std::string withInterval(const char* format, double value, const Interval& interval) {
  return formatted(format, value) + " [" + formatted(format, interval.low) + ", " +
         formatted(format, interval.high) + "]";
}

void writeValues(std::ostream& out, const OutcomeSensitivity& r) {
  const OutcomeLosses& l = r.losses;
  out << l.withValue() << " of " << plural(l.completed, "completed run", "completed runs") << " with a value";
  if (l.nonFinite + l.empty > 0) {
    std::string lost;
    if (l.nonFinite > 0) {
      lost = std::to_string(l.nonFinite) + " not a finite number";
    }
    if (l.empty > 0) {
      lost += (lost.empty() ? "" : ", ") + std::to_string(l.empty) + " with no value";
    }
    out << " (left out: " << lost << ")";
  }
}

// The second-order indices, largest first, at most ten.
void writePairs(std::ostream& out, const AnalysisDesign& design, std::vector<SecondOrderIndex> pairs) {
  std::stable_sort(pairs.begin(), pairs.end(), [](const SecondOrderIndex& a, const SecondOrderIndex& b) {
    // The same rule as in rankedBy: undefined indices go last, so they never push a defined one
    // out of the ten shown.
    return std::isnan(b.value) ? !std::isnan(a.value) : a.value > b.value;
  });
  const size_t shown = std::min<size_t>(pairs.size(), 10);
  out << "  second-order indices S2 [interval], largest first (" << shown << " of " << pairs.size()
      << " pairs; all in sensitivity.csv):\n";
  TextTable table;
  for (size_t p = 0; p < shown; ++p) {
    table.rows.push_back({design.indexName(pairs[p].i) + " : " + design.indexName(pairs[p].j),
                          withInterval("%.3f", pairs[p].value, pairs[p].interval)});
  }
  table.write(out, "    ");
}

void writeOutcome(std::ostream& out, const AnalysisDesign& design, const OutcomeSensitivity& r) {
  out << '\n' << r.outcome << ": ";
  writeValues(out, r);
  if (r.morris) {
    out << "; " << plural(r.morris->trajectories.used, "complete trajectory", "complete trajectories");
    if (r.morris->trajectories.dropped > 0) {
      out << ", " << plural(r.morris->trajectories.dropped, "incomplete one", "incomplete ones") << " left out";
    }
  } else if (r.sobol) {
    out << "; " << plural(r.sobol->blocks.used, "complete block", "complete blocks");
    if (r.sobol->blocks.dropped > 0) {
      out << ", " << plural(r.sobol->blocks.dropped, "incomplete one", "incomplete ones") << " left out whole";
    }
  }
  if (!r.given.factors.empty() && !r.given.constant) {
    out << "; given data in up to " << r.given.firstClasses << " classes (S1 given), " << r.given.deltaClasses
        << " (delta) and " << r.given.pawnClasses << " (PAWN)";
  }
  out << '\n';
  for (const std::string& caution : r.cautions) {
    out << "  " << caution << '\n';
  }
  // Calls concentrationCautions only to learn whether any factor would raise one; the empty
  // wording is never printed. The cautions themselves are among those written above, put there by
  // addValueCautions. If that was not called, withoutValue is empty and no table follows.
  if (!concentrationCautions(design, r.withoutValue, "").empty()) {
    out << "  runs without a value, by quarter of each factor's range (share of the runs there):\n";
    writeByRange(out, design, r.withoutValue, "    ");
  }
  // The cautions and the table of lost values come before this return, so an outcome without any
  // value still shows where its runs were lost.
  if (r.runs == 0) {
    out << "  nothing to analyse: no completed run has a value\n";
    return;
  }
  // These two flags decide both the headers and the cells below, which keeps the columns lined up.
  // They are narrower than the optionals, which are set even when no trajectory or block was
  // complete.
  bool morris = r.morris && !r.morris->factors.empty();
  bool sobol = r.sobol && !r.sobol->factors.empty();
  if ((r.morris || r.sobol) && !morris && !sobol) {
    out << "  no indices: no complete " << (r.morris ? "trajectory" : "block") << '\n';
  }
  // Written as a negation so that a NaN variance is caught as well as zero. Clearing the flag also
  // drops the Sobol columns and the table of pairs, whose figures are shares of that variance.
  if (sobol && !(r.sobol->variance > 0)) {
    out << "  no indices: the outcome does not vary\n";
    sobol = false;
  }
  // The Morris or Sobol columns of index i: a factor's, or a group's.
  auto indexColumns = [&](size_t i, std::vector<std::string>& row) {
    if (morris) {
      const MorrisFactor& m = r.morris->factors[i];
      row.insert(row.end(), {withInterval("%.4g", m.muStar, m.muStarInterval), formatted("%.4g", m.mu),
                             formatted("%.4g", m.sigma)});
    }
    if (sobol) {
      const SobolFactor& s = r.sobol->factors[i];
      row.insert(row.end(),
                 {withInterval("%.3f", s.first, s.firstInterval), withInterval("%.3f", s.total, s.totalInterval)});
    }
  };
  auto indexHeader = [&](std::vector<std::string>& header) {
    if (morris) {
      header.insert(header.end(), {"mu* [interval]", "mu", "sigma"});
    }
    if (sobol) {
      header.insert(header.end(), {"S1 [interval]", "ST [interval]"});
    }
  };
  // Reads the first row, so the header has to be in the table before this is called. The bracket
  // marks an interval column: "mu* [interval]" goes to the left, while "mu" and "Spearman" go to
  // the right.
  auto rightAlign = [](TextTable& table) {
    // Intervals to the left, single numbers to the right.
    for (const std::string& name : table.rows.front()) {
      table.rightAligned.push_back(name.find('[') == std::string::npos && name != "factor" && name != "group" &&
                                   name != "its factors");
    }
  };
  const bool grouped = !design.groups.empty();
  if (grouped && (morris || sobol)) {
    TextTable groups;
    std::vector<std::string> header{"group"};
    indexHeader(header);
    header.push_back("its factors");
    groups.rows.push_back(header);
    rightAlign(groups);
    // Holds group indices in order of muStar or the total index, and is filled whenever the design
    // has groups and indices exist, which the condition above ensures.
    for (size_t g : r.groupRanking) {
      std::vector<std::string> row{design.groups[g].name};
      indexColumns(g, row);
      std::string members;
      for (int f : design.groups[g].factors) {
        members += (members.empty() ? "" : ", ") + design.factors[static_cast<size_t>(f)].name;
      }
      row.push_back(members);
      groups.rows.push_back(row);
    }
    groups.write(out, "  ");
  }
  TextTable table;
  std::vector<std::string> header{"factor"};
  // The header and the row loop below test the same conditions in the same order: indices, given
  // data, Spearman. A column added to one needs its counterpart in the other, or the cells shift
  // under the wrong titles.
  if (!grouped) {
    indexHeader(header);
  }
  const bool given = !r.given.factors.empty();
  if (given) {
    header.insert(header.end(), {"S1 given [interval]", "delta [interval]", "PAWN [interval]"});
  }
  header.push_back("Spearman");
  table.rows.push_back(header);
  rightAlign(table);
  for (size_t f : r.ranking) {
    std::vector<std::string> row{design.factors[f].name};
    if (!grouped) {
      indexColumns(f, row);
    }
    if (given) {
      const GivenDataFactor& g = r.given.factors[f];
      row.insert(row.end(),
                 {withInterval("%.3f", g.first, g.firstInterval), withInterval("%.3f", g.delta, g.deltaInterval),
                  withInterval("%.3f", g.pawn, g.pawnInterval)});
    }
    // The plus sign in the format always prints the direction, so a rising and a falling relation
    // are told apart at a glance.
    row.push_back(formatted("%+.3f", r.spearman[f]));
    table.rows.push_back(row);
  }
  table.write(out, "  ");
  if (sobol && !r.sobol->pairs.empty()) {
    writePairs(out, design, r.sobol->pairs);
  }
}

void writeGivenDataNote(std::ostream& out, const AnalysisDesign& design, const BootstrapSettings& bootstrap) {
  out << "Given data ("
      << (design.method == DesignMethod::saltelli ? "the A and B points of every block, completed with a value"
                                                  : "every completed run with a value")
      << "): S1 given, the share of the outcome's variance its means "
         "over classes of each factor explain (about the square root of the runs in classes of equal count), less "
         "what classes explain by chance; delta, Borgonovo's moment-independent measure from the outcome's "
         "ranks in cells of fewer classes, cross-fitted on halves of the runs and bias-corrected; PAWN, the median over ten "
         "classes of the Kolmogorov-Smirnov distance of the outcome's distribution in the class from the whole, "
         "bias-corrected. "
      << levelPercent(bootstrap.level) << " bootstrap intervals from " << bootstrap.resamples
      << " resamples of the runs, seed " << bootstrap.seed << ".\n";
}

}  // namespace

// Goes from the whole ensemble to the single outcomes: which runs were lost and where, how the
// figures and intervals were made, then one section per outcome. The counts by range are expected
// as leftOutByRange returns them, one entry per factor in design order.
void writeSensitivitySummary(std::ostream& out, const std::string& ensemble, const AnalysisDesign& design,
                             const RunCounts& runs, const std::vector<QuarterCounts>& byRange,
                             const std::vector<OutcomeSensitivity>& results, const BootstrapSettings& bootstrap) {
  out << "Sensitivity of the ensemble " << ensemble << " (" << design.methodName << " design, "
      << plural(static_cast<int>(design.factors.size()), "factor", "factors") << ", "
      << plural(static_cast<int>(results.size()), "outcome", "outcomes") << ")\n";
  writeLeftOut(out, runs);
  writeLeftOutByRange(out, design, runs, byRange);
  if (design.method == DesignMethod::morris) {
    out << "Morris: elementary effects per whole range of each factor; a trajectory with a run left out is left out "
           "whole.\n";
  } else if (design.method == DesignMethod::saltelli) {
    out << "Sobol indices: first order by Saltelli's 2010 estimator, total by Jansen's; a block with a run left "
           "out is left out whole.\n";
  } else {
    out << "The " << design.methodName
        << " design gives no Morris or Sobol indices (those need method morris or saltelli): the given-data "
           "measures stand in.\n";
  }
  // A Morris design gets no given-data measures in analyseOutcome, so the note would describe
  // columns that are not printed.
  if (design.method != DesignMethod::morris) {
    writeGivenDataNote(out, design, bootstrap);
  }

  // Has to follow the choice made in analyseOutcome: more than one replicate means Student t
  // intervals and a mean estimate, anything else a bootstrap of trajectories or blocks. A design
  // with neither kind of index gets no such line.
  if (design.method == DesignMethod::saltelli && design.replicates > 1) {
    out << "Intervals: " << levelPercent(bootstrap.level) << " Student t intervals from the spread of the estimates "
        << "over " << design.replicates << " independent replicates of " << design.samples
        << " randomly shifted Sobol points each; the estimate is their mean.\n";
  } else if (design.method != DesignMethod::other) {
    out << "Intervals: " << levelPercent(bootstrap.level) << " bootstrap percentile intervals from "
        << bootstrap.resamples << " resamples of the " << (design.method == DesignMethod::morris ? "trajectories" : "blocks")
        << ", seed " << bootstrap.seed << ".\n";
    if (design.method == DesignMethod::saltelli) {
      out << "  (Blocks of Sobol points are not independent draws, so these intervals are too wide, often two or "
             "three times; [sampling] replicates = 20 gives intervals from independent replicates.)\n";
    }
  }
  out << "Spearman: rank correlation of the outcome with the factor over every completed run.\n";
  for (const OutcomeSensitivity& r : results) {
    writeOutcome(out, design, r);
  }
}

// Looks for parts of a factor's range where this outcome tends to be missing, as leftOutByRange
// does for failed runs. Call it after analyseOutcome, since it uses the outcome's name from the
// result and adds to its cautions. The counts are reset on each call but the cautions are
// appended, so a second call would repeat them.
void addValueCautions(const AnalysisDesign& design, const DesignTable& table, const std::vector<RunRecord>& status,
                      const std::vector<double>& values, OutcomeSensitivity& result) {
  result.withoutValue.assign(design.factors.size(), {});
  for (size_t row = 0; row < table.runs.size(); ++row) {
    const std::string_view s = status[row].status;
    // Stopped, timed out and crashed runs are skipped, as leftOutByRange already reports them;
    // counting them here would blame the outcome for the loss of the whole run.
    if (s != "completed" && s != "not run") {
      continue;
    }
    for (size_t f = 0; f < design.factors.size(); ++f) {
      const int q = quarterOf(unitPosition(design.factors[f].scale, table.runs.factors[f][row]));
      ++result.withoutValue[f].runs[q];
      // The comparison adds 0 or 1, and infinities count as missing along with NaN, which matches
      // how analyseOutcome counts the runs with a value.
      result.withoutValue[f].leftOut[q] += !std::isfinite(values[row]);
    }
  }
  const std::vector<std::string> cautions =
      concentrationCautions(design, result.withoutValue, "the runs without a value of " + result.outcome);
  result.cautions.insert(result.cautions.end(), cautions.begin(), cautions.end());
}
