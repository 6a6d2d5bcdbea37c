/*
 * Turns the analysis of an ensemble into gnuplot charts. drawEnsembleCharts hands drawScript a
 * callback that goes through the fan series, then the outcomes, then the charts of the whole
 * ensemble. The chart functions share one pattern: build rows of text, store them with writeData,
 * compose plot commands that address those rows by column number, and register the result with
 * addChart. Row layout and column numbers therefore have to change together. Several functions
 * return before addChart when there is nothing to show, and such a chart is then missing from the
 * names returned.
 */
#include "charts/ensembleCharts.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>

#include "analysis/fanBands.h"
#include "charts/chartScript.h"
#include "data/variables.h"
#include "running/ensembleDirectory.h"
#include "reports/reportFile.h"
#include "reportTool/charts.h"
#include "reportTool/gnuplotRunner.h"
#include "reportTool/reportReader.h"
#include "reportTool/stagedDirectory.h"

namespace fs = std::filesystem;

namespace {

// The Okabe-Ito colours, which stay apart for the common colour vision
// deficiencies; black first.
constexpr const char* palette[] = {"#000000", "#E69F00", "#56B4E9", "#009E73",
                                   "#F0E442", "#0072B2", "#D55E00", "#CC79A7"};
// blue and orange repeat palette[5] and palette[1], so a change to those entries has to be made
// here too if they are to stay the same.
constexpr const char* blue = "#0072B2";
constexpr const char* orange = "#E69F00";
// Tints of the blue for the fan chart's bands.
constexpr const char* outerBand = "#C2DDEF";
constexpr const char* innerBand = "#78B3DC";

void addFanChart(Script& script, const SeriesKey& key, const std::map<int, std::vector<double>>& years) {
  std::string rows = "# year q05 q25 median q75 q95 runs\n";
  // The largest number of runs behind a single year, which the title quotes; other years can rest
  // on fewer. If it stays 0, neither a data file nor a chart is made.
  size_t most = 0;
  for (const FanYear& fan : fanYears(years)) {
    most = std::max(most, fan.runs);
    rows += std::to_string(fan.year);
    for (double quantile : fan.quantiles) {
      rows += " " + chartNumber(quantile);
    }
    rows += " " + std::to_string(fan.runs) + "\n";
  }
  if (most == 0) {
    return;  // analyse notes the series without values
  }
  const auto& [variable, country] = key;
  // A variable that findVariable does not know, or one without a unit, is labelled with its bare
  // name.
  const Variable* known = findVariable(variable);
  std::string axis = variable;
  if (known != nullptr && !known->unit.empty()) {
    axis += " (" + std::string(known->unit) + ")";
  }
  std::string title = (country == "world" ? variable : variable + " of " + country) +
                      ": median and the middle 50 % and 90 % of " + std::to_string(most) + " completed runs";
  std::string body = "set title " + gnuplotString(title) + "\nset xlabel 'year (of the run)'\nset ylabel " +
                     gnuplotString(axis) + "\nset grid\nset key outside right top\nset xrange [1:102]\n";
  // Columns are 1 the year, 2 to 6 the quantiles in rising order and 7 the runs. The wide band
  // takes 2 and 6, the narrow one 3 and 5. gnuplot paints in the order listed, so the wide band
  // must come first or it would cover the narrow band and the median.
  std::string data = gnuplotString(writeData(script, rows));
  body += "plot " + data + " using 1:2:6 with filledcurves fc rgb '" + outerBand +
          "' fs solid noborder title '90 %', \\\n     " + data + " using 1:3:5 with filledcurves fc rgb '" +
          innerBand + "' fs solid noborder title '50 %', \\\n     " + data +
          " using 1:4 with lines lc rgb '#000000' lw 2 title 'median'\n";
  addChart(script, "fan_" + chartFileStem(variable + "_" + country), 900, 560, body);
}

// Horizontal bars, one row a factor, the most influential on top; each
// series has a value and optionally an interval per factor.
struct BarSeries {
  std::string title;
  const char* colour;
  // Indexed by factor or group, not by rank; addBarChart applies the ranking when it writes the
  // rows.
  std::vector<double> value;
  // When filled it needs an entry for each one of value, because both are read at the same index.
  std::vector<Interval> interval;  // empty: none
};

// The rows of a bar chart: factors, or the groups of a design of groups,
// most influential first.
struct BarRows {
  std::vector<std::string> names;  // by index
  // Indices into names. It also decides which rows are drawn: an index missing here gets no bar.
  std::vector<size_t> ranking;
  std::string label;
};

// Factors ranked as `r` ranks them.
BarRows factorRows(const AnalysisDesign& design, const OutcomeSensitivity& r) {
  BarRows rows{{}, r.ranking, "factor (most influential on top)"};
  for (const AnalysisFactor& factor : design.factors) rows.names.push_back(factor.name);
  return rows;
}

// The rows of the Morris or Sobol indices: factors, or groups.
BarRows indexRows(const AnalysisDesign& design, const OutcomeSensitivity& r) {
  // In a design of groups the Morris and Sobol entries stand for groups, so names and ranking both
  // have to come from the groups; factor names would label the wrong bars.
  if (design.groups.empty()) return factorRows(design, r);
  BarRows rows{{}, r.groupRanking, "group of factors (most influential on top)"};
  for (const AnalysisGroup& group : design.groups) rows.names.push_back(group.name);
  return rows;
}

// Writes one data row per ranked item with three columns per series, then plots for each series a
// box from 0 to the value and, where there are intervals, error bars. It needs at least one
// series, since the bar height divides by their number.
void addBarChart(Script& script, const std::string& name, const std::string& title, const std::string& axis,
                 const BarRows& bars, const std::vector<BarSeries>& series, const std::string& intervalTitle) {
  const std::vector<size_t>& ranking = bars.ranking;
  const size_t k = ranking.size();
  // The bars of a row share 0.8 of its unit of height, which leaves a gap of 0.2 to the next row.
  // Two series get 0.4 each.
  const double height = 0.8 / static_cast<double>(series.size());
  std::string rows = "# row factor";
  for (const BarSeries& s : series) {
    rows += " value low high";
    (void)s;
  }
  rows += "\n";
  for (size_t rank = 0; rank < k; ++rank) {
    size_t f = ranking[rank];
    // The y axis grows upwards, so the first rank gets the highest row: with three rows, ranks 0,
    // 1 and 2 land on 3, 2 and 1.
    rows += std::to_string(k - rank) + " " + dataString(bars.names[f]);
    for (const BarSeries& s : series) {
      rows += " " + chartNumber(s.value[f]);
      // NaN stands in for a missing interval so that later series keep their column numbers.
      rows += s.interval.empty() ? " NaN NaN" : " " + chartNumber(s.interval[f].low) + " " + chartNumber(s.interval[f].high);
    }
    rows += "\n";
  }
  std::string data = gnuplotString(writeData(script, rows));
  std::string body = "set title " + gnuplotString(title) + "\nset xlabel " + gnuplotString(axis) +
                     "\nset ylabel " + gnuplotString(bars.label) + "\nset grid x\nset key outside right top vertical\n"
                     "set style fill solid 0.9 noborder\n"
                     "set yrange [0.4:" + std::to_string(k) + ".6]\nset ytics nomirror\nset xzeroaxis\n"
                     "set offsets graph 0, graph 0.05, 0, 0\nset datafile missing 'NaN'\n";
  std::string plot = "plot ";
  for (size_t s = 0; s < series.size(); ++s) {
    // Series from the top of each factor's row downwards.
    double centre = 0.4 - height * (static_cast<double>(s) + 0.5);
    // With two series the centres are 0.2 and -0.2 from the middle of the row. The inner brackets
    // keep the sign of a negative offset apart from the plus.
    std::string y = "($1+(" + chartNumber(centre) + "))";
    // Columns 1 and 2 hold the row and the name, so series 0 has its value, low and high in 3 to 5
    // and series 1 in 6 to 8.
    int column = 3 + 3 * static_cast<int>(s);
    std::string value = std::to_string(column);
    // boxxyerror reads x, y, x low, x high, y low and y high. Only the first series carries
    // ytic(2), which takes the row names from the file; once is enough for the axis.
    plot += (s == 0 ? "" : ", \\\n     ") + data + " using " + value + ":" + y + ":(0):" + value + ":(" + y +
            "-" + chartNumber(height / 2) + "):(" + y + "+" + chartNumber(height / 2) + ")" +
            (s == 0 ? ":ytic(2)" : "") + " with boxxyerror fc rgb '" + series[s].colour + "' title " +
            gnuplotString(series[s].title);
    // The error bars follow their own boxes so that they are painted on top of them. Only the
    // first series names the interval in the key, which avoids one equal entry per series.
    if (!series[s].interval.empty()) {
      plot += ", \\\n     " + data + " using " + value + ":" + y + ":" + std::to_string(column + 1) + ":" +
              std::to_string(column + 2) + " with xerrorbars lc rgb '#000000' pt 0 " +
              (s == 0 ? "title " + gnuplotString(intervalTitle) : std::string("notitle"));
    }
  }
  // 34 pixels a bar plus a fixed 210, and at least 320: five rows of two series give 550, while
  // three rows of one series come to 312 and get 320.
  int pixels = 210 + 34 * static_cast<int>(k) * static_cast<int>(series.size());
  addChart(script, name, 1150, std::max(pixels, 320), body + plot + "\n");
}

// Draws one chart for the outcome, from the first result that has entries in the order Morris,
// Sobol, given data, and otherwise from the rank correlations. The prefix of the chart's name
// tells which it was.
void addInfluenceChart(Script& script, const EnsembleChartData& data, const OutcomeSensitivity& r) {
  const AnalysisDesign& design = data.design;
  std::string interval = levelPercent(data.level) + " bootstrap interval";
  if (r.sobol && r.sobol->replicates > 1) {
    interval = levelPercent(data.level) + " interval over " + std::to_string(r.sobol->replicates) + " replicates";
  }
  if (r.morris && !r.morris->factors.empty()) {
    BarSeries bars{"mu*", orange, {}, {}};
    for (const MorrisFactor& m : r.morris->factors) {
      bars.value.push_back(m.muStar);
      bars.interval.push_back(m.muStarInterval);
    }
    addBarChart(script, "mustar_" + chartFileStem(r.outcome),
                r.outcome + ": mean absolute elementary effect (" +
                    std::to_string(r.morris->trajectories.used) + " trajectories)",
                "mu* (change of the outcome, in its unit, over each factor's whole range)", indexRows(design, r), {bars}, interval);
  } else if (r.sobol && !r.sobol->factors.empty()) {
    BarSeries first{"first order S1", blue, {}, {}};
    BarSeries total{"total ST", orange, {}, {}};
    for (const SobolFactor& s : r.sobol->factors) {
      first.value.push_back(s.first);
      first.interval.push_back(s.firstInterval);
      total.value.push_back(s.total);
      total.interval.push_back(s.totalInterval);
    }
    // total goes first, so ST gets the upper bar of each row and S1 the lower one.
    addBarChart(script, "sobol_" + chartFileStem(r.outcome),
                r.outcome + ": Sobol indices (" + std::to_string(r.sobol->blocks.used) + " blocks)",
                "index (share of the outcome's variance, 0 to 1)", indexRows(design, r), {total, first}, interval);
  } else if (!r.given.factors.empty()) {
    BarSeries delta{"delta", orange, {}, {}};
    BarSeries pawn{"PAWN", palette[3], {}, {}};
    BarSeries first{"first order S1 (given data)", blue, {}, {}};
    // These entries are by factor even in a design of groups, hence factorRows and not indexRows
    // below.
    for (const GivenDataFactor& g : r.given.factors) {
      delta.value.push_back(g.delta);
      delta.interval.push_back(g.deltaInterval);
      pawn.value.push_back(g.pawn);
      pawn.interval.push_back(g.pawnInterval);
      first.value.push_back(g.first);
      first.interval.push_back(g.firstInterval);
    }
    addBarChart(script, "given_" + chartFileStem(r.outcome),
                r.outcome + ": delta, PAWN and first-order indices from " + std::to_string(r.given.runs) + " runs",
                "index (0 to 1): delta and PAWN, distances of the outcome's distribution; S1, share of its variance",
                factorRows(design, r), {delta, pawn, first}, interval);
  } else {
    // The correlations come without intervals, so only bars are drawn and the interval title stays
    // unused.
    BarSeries rho{"Spearman rank correlation", blue, r.spearman, {}};
    addBarChart(script, "spearman_" + chartFileStem(r.outcome),
                r.outcome + ": rank correlation with each factor (" + std::to_string(r.runs) + " runs)",
                "Spearman's rho (-1 to 1)", factorRows(design, r), {rho}, "");
  }
}

// Morris's plane: each factor's sigma against its mu*, with mu*'s
// interval; lines where sigma is 0.1, 0.5 and 1 times mu* part factors
// near linear from those nonlinear or interacting.
void addMorrisPlaneChart(Script& script, const EnsembleChartData& data, const OutcomeSensitivity& r) {
  if (!r.morris || r.morris->factors.empty()) {
    return;
  }
  std::string rows = "# mu* sigma low high factor\n";
  // Both axes end at 1.1 times the largest finite value, so the line sigma = mu* runs from corner
  // to corner. NaN is passed over, and if no value is above 0 there is no usable range and no
  // chart.
  double largest = 0;
  for (size_t f = 0; f < r.morris->factors.size(); ++f) {
    const MorrisFactor& m = r.morris->factors[f];
    rows += chartNumber(m.muStar) + " " + chartNumber(m.sigma) + " " + chartNumber(m.muStarInterval.low) + " " +
            chartNumber(m.muStarInterval.high) + " " + dataString(data.design.indexName(f)) + "\n";
    // The upper end of the interval counts too, or a wide error bar would run off the plot.
    for (double v : {m.muStarInterval.high, m.sigma, m.muStar}) {
      if (std::isfinite(v)) {
        largest = std::max(largest, v);
      }
    }
  }
  if (!(largest > 0)) {
    return;
  }
  const std::string file = gnuplotString(writeData(script, rows));
  const std::string top = chartNumber(1.1 * largest);
  std::string body =
      "set title " +
      gnuplotString(r.outcome + ": Morris's plane (" + std::to_string(r.morris->trajectories.used) + " trajectories)") +
      "\nset xlabel 'mu* (mean absolute elementary effect, in the outcome''s unit per whole range)'"
      "\nset ylabel 'sigma (spread of the elementary effects, same unit)'\nset grid\nset key outside right top vertical\n"
      "set xrange [0:" + top + "]\nset yrange [0:" + top + "]\nset datafile missing 'NaN'\n";
  // Columns 3 and 4 are the ends of the interval along x. The second element writes the name from
  // column 5 beside each point.
  body += "plot " + file + " using 1:2:3:4 with xerrorbars pt 7 ps 1 lc rgb '" + std::string(orange) + "' title " +
          gnuplotString("factor, mu* with its " + levelPercent(data.level) + " bootstrap interval") + ", \\\n     " +
          file + " using 1:2:5 with labels offset 1,0.6 left notitle, \\\n     "
          "0.1*x with lines dt 2 lc rgb '#999999' title 'sigma = 0.1 mu* (about linear)', \\\n     "
          "0.5*x with lines dt 3 lc rgb '#777777' title 'sigma = 0.5 mu*', \\\n     "
          "x with lines dt 4 lc rgb '#555555' title 'sigma = mu* (nonlinear or interacting)'\n";
  addChart(script, "morris_plane_" + chartFileStem(r.outcome), 1250, 700, body);
}

constexpr size_t scatterPoints = 4000;

// Up to about five ticks at round values from low to high: steps of 1, 2
// or 5 times a power of ten.
std::vector<double> roundTicks(double low, double high) {
  const double span = high - low;
  // Written as a negation so that it also catches NaN. A range of a single value gets one tick.
  if (!(span > 0)) {
    return {low};
  }
  // rough lies between power and ten times power, so the span is below 40 times power and the
  // factor 10 meets the limit at the latest. For 0 to 10, rough is 2.5 and power 1: step 1 would
  // make ten intervals, step 2 makes five and is taken, with ticks at 0, 2, 4, 6, 8 and 10.
  const double rough = span / 4;
  const double power = std::pow(10, std::floor(std::log10(rough)));
  double step = power;
  for (double m : {1.0, 2.0, 5.0, 10.0}) {
    step = m * power;
    if (span / step <= 5) {
      break;
    }
  }
  std::vector<double> ticks;
  // The tolerance of 1e-9 steps keeps a tick at an end of the range when rounding has moved it
  // slightly past that end.
  for (double t = std::ceil(low / step - 1e-9) * step; t <= high + 1e-9 * step; t += step) {
    // Repeated addition can leave a tiny remainder where 0 is meant, which would otherwise be
    // printed as the tick's label.
    ticks.push_back(std::fabs(t) < 1e-12 * step ? 0 : t);
  }
  return ticks;
}

// The x axis of a factor's scatter panel: its whole range, a log axis for a
// log-uniform factor, and a few round ticks that leave each other room.
std::string factorAxis(const FactorScale& scale) {
  double low = scale.low;
  double high = scale.high;
  // The panels of a multiplot share their settings, so a linear factor has to switch off the log
  // axis that an earlier panel may have set.
  std::string axis = scale.logarithmic ? "set logscale x\n" : "unset logscale x\n";
  // A margin of 3 % of the range (of its logarithm on a log axis) each side.
  if (scale.logarithmic) {
    // Needs low above 0. From 1 to 100 the factor is 100 to the power 0.03, about 1.148, which
    // gives an axis from 0.871 to 114.8. A linear axis from 0 to 10 becomes -0.3 to 10.3.
    const double margin = std::pow(high / low, 0.03);
    axis += "set xrange [" + chartNumber(low / margin) + ":" + chartNumber(high * margin) + "]\n";
  } else {
    const double margin = 0.03 * (high - low);
    axis += "set xrange [" + chartNumber(low - margin) + ":" + chartNumber(high + margin) + "]\n";
  }
  // A list factor's own entries, when they are few enough to stand apart.
  std::vector<double> tickValues = roundTicks(low, high);
  if (!scale.values.empty()) {
    // A sorted copy without duplicates: the list 5, 1, 5, 3 gives ticks at 1, 3 and 5. With more
    // than six distinct entries the round ticks stay.
    std::vector<double> entries = scale.values;
    std::sort(entries.begin(), entries.end());
    entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    if (entries.size() <= 6) {
      tickValues = entries;
    }
  }
  std::string ticks;
  for (double t : tickValues) {
    ticks += (ticks.empty() ? "" : ", ") + chartNumber(t);
  }
  return axis + "set xtics (" + ticks + ")\nset mxtics default\n";
}

// values is indexed by run, like the factor columns of the design table, so the two must have the
// same rows in the same order.
void addScatterChart(Script& script, const EnsembleChartData& data, const OutcomeSensitivity& r,
                     const std::vector<double>& values) {
  const AnalysisDesign& design = data.design;
  const size_t k = design.factors.size();
  // At most scatterPoints points (every n-th run) keep the files small.
  const size_t stride = std::max<size_t>(1, (static_cast<size_t>(r.runs) + scatterPoints - 1) / scatterPoints);
  size_t seen = 0;
  int shown = 0;
  std::string rows = "# factors... outcome\n";
  for (size_t run = 0; run < values.size(); ++run) {
    // The order of the two tests matters: seen advances only for finite values, so the stride
    // counts the runs that can be drawn and begins with the first of them.
    if (!std::isfinite(values[run]) || seen++ % stride != 0) {
      continue;
    }
    ++shown;
    for (const std::vector<double>& factor : data.table.runs.factors) {
      rows += chartNumber(factor[run]) + " ";
    }
    rows += chartNumber(values[run]) + "\n";
  }
  std::string file = gnuplotString(writeData(script, rows));
  // The grid is as near to square as whole panels allow: 5 factors give 3 columns and 2 rows, 7
  // give 3 and 3.
  int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(k))));
  int rowCount = static_cast<int>((k + columns - 1) / columns);
  std::string body = "set multiplot layout " + std::to_string(rowCount) + "," + std::to_string(columns) +
                     " title " +
                     gnuplotString(r.outcome + " against each factor (" +
                                   (shown < r.runs ? std::to_string(shown) + " of " : std::string()) +
                                   std::to_string(r.runs) + " completed runs)") +
                     "\nset grid\nunset key\n";
  // Panels follow the ranking but data columns follow the design: factor f is in column f + 1 and
  // the outcome in column k + 1.
  for (size_t f : r.ranking) {
    char rho[48];
    std::snprintf(rho, sizeof rho, "  (rho %+.2f)", r.spearman[f]);
    body += factorAxis(design.factors[f].scale) + "set xlabel " + gnuplotString(design.factors[f].name + rho) +
            "\nset ylabel " + gnuplotString(r.outcome) + "\n";
    body += "plot " + file + " using " + std::to_string(f + 1) + ":" + std::to_string(k + 1) +
            " with points pt 7 ps 0.35 lc rgb '" + blue + "'\n";
  }
  body += "unset multiplot\n";
  addChart(script, "scatter_" + chartFileStem(r.outcome), 420 * columns, 320 * rowCount + 40, body);
}

void addStoppedChart(Script& script, const EnsembleChartData& data) {
  // Count by error number and year; the bars of a year stack by error number.
  std::map<int, std::map<int, int>> byErrorAndYear;
  // Only runs stopped by an error become bars; those that timed out or crashed appear as numbers
  // in the title.
  for (const RunRecord& run : data.status) {
    if (run.status == "stopped") {
      ++byErrorAndYear[run.exitCode][run.year];
    }
  }
  const RunCounts& runs = data.runs;
  std::string title = std::to_string(runs.stopped) + " of " + std::to_string(runs.total) +
                      " runs stopped by an error, by year and error number";
  if (runs.timeout + runs.crashed > 0) {
    title += " (not shown: " + std::to_string(runs.timeout) + " timed out, " + std::to_string(runs.crashed) +
             " crashed)";
  }
  std::string body = "set title " + gnuplotString(title) +
                     "\nset xlabel 'year of the stop (0: not known)'\nset ylabel 'runs (count)'\nset grid y\n"
                     "set style fill solid 0.9 noborder\nset key outside right top\nset xrange [-1:103]\n";
  if (runs.stopped == 0) {
    return;
  }
  std::map<int, int> height;  // stacked so far, by year
  std::string plot = "plot ";
  size_t colour = 1;
  for (const auto& [error, years] : byErrorAndYear) {
    std::string rows = "# year bottom top\n";
    // The top of one error's bar is the bottom of the next in the same year: 3 runs of one error
    // and 2 of the next in year 40 give the rows 40 0 3 and 40 3 5. bottom is a reference, so
    // adding to it updates height for the errors that follow.
    for (auto [year, count] : years) {
      int& bottom = height[year];
      rows += std::to_string(year) + " " + std::to_string(bottom) + " " + std::to_string(bottom + count) + "\n";
      bottom += count;
    }
    std::string file = gnuplotString(writeData(script, rows));
    plot += (colour == 1 ? "" : ", \\\n     ") + file +
            " using 1:(($2+$3)/2):($1-0.4):($1+0.4):2:3 with boxxyerror fc rgb '" +
            palette[colour % std::size(palette)] + "' title " + gnuplotString("error " + std::to_string(error));
    colour = colour % (std::size(palette) - 1) + 1;
  }
  // A highest stack of 20 gives an axis up to 26 with a tick every 2 runs. A stack of 3 gives an
  // axis up to 4 with a tick at each run, where the max prevents a step of 0.
  int highest = 0;
  for (auto [year, top] : height) {
    highest = std::max(highest, top);
  }
  // Whole runs on the axis, with room above the highest bar for the key.
  body += "set yrange [0:" + std::to_string(highest + 1 + highest / 4) + "]\nset ytics " +
          std::to_string(std::max(1, highest / 8)) + "\n";
  addChart(script, "stopped", 900, 480, body + plot + "\n");
}

// Each of the most influential factors' S1 and ST against the blocks they
// rest on, with the band of their intervals: whether the design has enough.
void addConvergenceChart(Script& script, const EnsembleChartData& data, const OutcomeSensitivity& r) {
  const SobolConvergence& c = r.convergence;
  // The indices of c are by group in a design of groups, so the ranking has to be the one of the
  // groups there.
  const std::vector<size_t>& ranking = data.design.groups.empty() ? r.ranking : r.groupRanking;
  if (c.counts.size() < 2 || ranking.empty()) {
    return;
  }
  // Black, palette[0], is left out, so at most seven are shown, each in a colour of its own.
  const size_t shown = std::min<size_t>(ranking.size(), std::size(palette) - 1);
  std::string rows = "# blocks, then S1 low high and ST low high of each factor shown\n";
  for (size_t n = 0; n < c.counts.size(); ++n) {
    rows += std::to_string(c.counts[n]);
    for (size_t j = 0; j < shown; ++j) {
      const size_t f = ranking[j];
      rows += " " + chartNumber(c.first[n][f]) + " " + chartNumber(c.firstInterval[n][f].low) + " " +
              chartNumber(c.firstInterval[n][f].high) + " " + chartNumber(c.total[n][f]) + " " +
              chartNumber(c.totalInterval[n][f].low) + " " + chartNumber(c.totalInterval[n][f].high);
    }
    rows += "\n";
  }
  const std::string file = gnuplotString(writeData(script, rows));
  const bool replicated = data.design.replicates > 1;
  const std::string band = levelPercent(data.level) +
                           (replicated ? " interval over the replicates" : " bootstrap interval of the blocks");
  std::string body =
      "set multiplot layout 1,2 title " +
      gnuplotString(r.outcome + ": Sobol indices against the blocks used" +
                    (replicated ? " (per replicate; the mean over " + std::to_string(data.design.replicates) +
                                      " replicates)"
                                : std::string(" (the first n of the design)")) +
                    "; bands: " + band) +
      "\nset logscale x 2\nset grid\nset xlabel 'blocks used (count, log scale)'\nset datafile missing 'NaN'\n"
      "set style fill transparent solid 0.2 noborder\n";
  // The first panel shows S1, the second ST. Both give a factor the same colour, so the key of the
  // right panel serves for both.
  for (int panel = 0; panel < 2; ++panel) {
    body += std::string("set ylabel ") +
            (panel == 0 ? "'first order S1 (share of the variance)'" : "'total ST (share of the variance)'") + "\n";
    body += panel == 0 ? "unset key\n" : "set key outside right top\n";
    std::string plot = "plot ";
    for (size_t j = 0; j < shown; ++j) {
      // Each factor takes six columns after the blocks: S1 with its two ends, then ST with its two
      // ends. For the second factor (j = 1) in the ST panel the value is in column 2 + 6 + 3 = 11
      // and the interval in 12 and 13.
      const int column = 2 + 6 * static_cast<int>(j) + 3 * panel;
      const std::string colour = palette[j + 1];
      plot += (j == 0 ? "" : ", \\\n     ") + file + " using 1:" + std::to_string(column + 1) + ":" +
              std::to_string(column + 2) + " with filledcurves fc rgb '" + colour + "' notitle, \\\n     " + file +
              " using 1:" + std::to_string(column) + " with linespoints pt 7 ps 0.6 lw 1.5 lc rgb '" + colour +
              "' title " + gnuplotString(data.design.indexName(ranking[j]));
    }
    body += plot + "\n";
  }
  body += "unset multiplot\n";
  addChart(script, "convergence_" + chartFileStem(r.outcome), 1500, 520, body);
}

// The main index of the most influential factors (by their largest index
// over the years) in every year, each in the band of its interval.
void addOverTimeChart(Script& script, const EnsembleChartData& data) {
  // Dereferenced without a test: the caller has checked overTime for null. Each element is the
  // analysis of one year.
  const std::vector<OutcomeSensitivity>& years = *data.overTime;
  if (years.size() < 2) {
    return;
  }
  // Pairs an axis label with the function that fetches the matching value and interval, so that
  // the ranking and the rows below need no case for each method.
  struct Index {
    const char* name;
    // Returns nothing when a year has no entries of this index; that year then gets NaN in its row
    // and the other years are still drawn.
    std::function<std::optional<std::pair<double, Interval>>(const OutcomeSensitivity&, size_t)> of;
  };
  const DesignMethod method = data.design.method;
  const Index index =
      method == DesignMethod::morris
          ? Index{"mu* (change of the outcome, in its unit, over each factor's whole range)",
                  [](const OutcomeSensitivity& r, size_t f) -> std::optional<std::pair<double, Interval>> {
                    if (!r.morris || r.morris->factors.empty()) return std::nullopt;
                    return std::pair{r.morris->factors[f].muStar, r.morris->factors[f].muStarInterval};
                  }}
      : method == DesignMethod::saltelli
          ? Index{"total index ST (share of the variance)",
                  [](const OutcomeSensitivity& r, size_t f) -> std::optional<std::pair<double, Interval>> {
                    if (!r.sobol || r.sobol->factors.empty()) return std::nullopt;
                    return std::pair{r.sobol->factors[f].total, r.sobol->factors[f].totalInterval};
                  }}
          : Index{"first-order index S1 given (share of the variance)",
                  [](const OutcomeSensitivity& r, size_t f) -> std::optional<std::pair<double, Interval>> {
                    if (r.given.factors.empty()) return std::nullopt;
                    return std::pair{r.given.factors[f].first, r.given.factors[f].firstInterval};
                  }};
  // Only the Morris and Sobol entries can be by group. The given-data index that other methods use
  // is by factor, even if the design has groups.
  const bool ofGroups = method != DesignMethod::other && !data.design.groups.empty();
  const size_t k = ofGroups ? data.design.groups.size() : data.design.factors.size();
  // Minus infinity puts a factor without a finite value in any year behind the rest. The ranking
  // goes by the peak, so 0.1, 0.6, 0.2 comes ahead of a steady 0.5.
  std::vector<double> largest(k, -std::numeric_limits<double>::infinity());
  for (const OutcomeSensitivity& r : years) {
    for (size_t f = 0; f < k; ++f) {
      if (auto v = index.of(r, f); v && std::isfinite(v->first)) {
        largest[f] = std::max(largest[f], v->first);
      }
    }
  }
  std::vector<size_t> order(k);
  for (size_t f = 0; f < k; ++f) order[f] = f;
  // Stable, so that factors with equal peaks keep the order of the design.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return largest[a] > largest[b]; });
  const size_t shown = std::min<size_t>(k, std::size(palette) - 1);
  std::string rows = "# year, then value low high of each factor shown\n";
  for (const OutcomeSensitivity& r : years) {
    // The outcome's text is the x value in this chart, so the entries of overTime have to be named
    // by their year.
    rows += r.outcome;
    for (size_t j = 0; j < shown; ++j) {
      const auto v = index.of(r, order[j]);
      rows += v ? " " + chartNumber(v->first) + " " + chartNumber(v->second.low) + " " + chartNumber(v->second.high) : " NaN NaN NaN";
    }
    rows += "\n";
  }
  const std::string file = gnuplotString(writeData(script, rows));
  const auto& [variable, country] = data.overTimeSeries;
  std::string body = "set title " +
                     gnuplotString((country == "world" ? variable : variable + " of " + country) +
                                   ": sensitivity in each year; bands: " + levelPercent(data.level) + " intervals") +
                     "\nset xlabel 'year (of the run)'\nset ylabel " + gnuplotString(index.name) +
                     "\nset grid\nset key outside right top\nset xrange [1:102]\nset datafile missing 'NaN'\n"
                     "set style fill transparent solid 0.2 noborder\n";
  std::string plot = "plot ";
  for (size_t j = 0; j < shown; ++j) {
    // Three columns each after the year: the second factor has its value in column 5 and its
    // interval in 6 and 7.
    const int column = 2 + 3 * static_cast<int>(j);
    const std::string colour = palette[j + 1];
    plot += (j == 0 ? "" : ", \\\n     ") + file + " using 1:" + std::to_string(column + 1) + ":" +
            std::to_string(column + 2) + " with filledcurves fc rgb '" + colour + "' notitle, \\\n     " + file +
            " using 1:" + std::to_string(column) + " with lines lw 1.5 lc rgb '" + colour + "' title " +
            gnuplotString(ofGroups ? data.design.groups[order[j]].name : data.design.factors[order[j]].name);
  }
  addChart(script, "over_time_" + chartFileStem(variable + "_" + country), 1200, 560, body + plot + "\n");
}

// Coverage against density along the peeling trajectory, the chosen box
// marked.
void addTradeoffChart(Script& script, const Discovery& discovery) {
  const PrimResult& p = discovery.prim;
  std::string rows = "# coverage density restricted chosen\n";
  for (size_t i = 0; i < p.trajectory.size(); ++i) {
    const BoxStep& s = p.trajectory[i];
    rows += chartNumber(s.coverage) + " " + chartNumber(s.density) + " " + std::to_string(s.restricted) + " " +
            std::to_string(i == p.chosen ? 1 : 0) + "\n";
  }
  const BoxStep& chosen = p.box;
  // The row before ends in a newline, so these two make two blank lines, which is how gnuplot
  // separates the blocks that index selects.
  rows += "\n\n" + chartNumber(chosen.coverage) + " " + chartNumber(chosen.density) + "\n";  // block 1: the box reported
  std::string file = gnuplotString(writeData(script, rows));
  char label[96];
  std::snprintf(label, sizeof label, "chosen, chance restrictions dropped: coverage %.2f, density %.2f, %d factors",
                chosen.coverage, chosen.density, chosen.restricted);
  std::string body = "set title " +
                     gnuplotString(discovery.condition.text + ": peeling trajectory of " +
                                   std::to_string(p.trajectory.size()) + " boxes (" + std::to_string(p.cases) +
                                   " cases of " + std::to_string(p.runs) + " runs)") +
                     "\nset xlabel 'coverage (share of the cases inside the box)'\n"
                     "set ylabel 'density (share of the box''s runs that are cases)'\nset grid\n"
                     "set xrange [0:1.05]\nset yrange [0:1.05]\nset key outside right top vertical\n"
                     "set cblabel 'restricted factors'\nset palette defined (0 '#56B4E9', 1 '#0072B2', 2 '#E69F00', "
                     "3 '#D55E00')\nset cbtics 1\n";
  // The third column colours each box by its number of restricted factors. NaN as x suppresses the
  // other boxes in the second element, so the large circle marks the chosen one alone.
  body += "plot " + file + " index 0 using 1:2:3 with linespoints pt 7 ps 0.8 lc palette title 'boxes, whole range first', \\\n     " +
          file + " index 0 using ($4 == 1 ? $1 : NaN):2 with points pt 6 ps 2.5 lw 2 lc rgb '#000000' title "
          "'chosen on the trajectory', \\\n     " + file + " index 1 using 1:2 with points pt 4 ps 2.5 lw 2 lc rgb '" +
          palette[6] + "' title " + gnuplotString(label) + "\n";
  addChart(script, "discovery_tradeoff", 1350, 600, body);
}

// The chosen box's limits of each restricted factor against its range.
void addBoxChart(Script& script, const AnalysisDesign& design, const Discovery& discovery) {
  const PrimResult& p = discovery.prim;
  const BoxStep& box = p.box;
  std::vector<size_t> restricted;
  for (size_t f = 0; f < design.factors.size(); ++f) {
    if (p.restricts[f]) {
      restricted.push_back(f);
    }
  }
  if (restricted.empty()) {
    return;
  }
  std::string rows = "# row factor low high label\n";
  for (size_t i = 0; i < restricted.size(); ++i) {
    const size_t f = restricted[i];
    const double span = discovery.rangeHigh[f] - discovery.rangeLow[f];
    // A box of one value of a factor still shows as a thin bar.
    const double middle = (box.box.low[f] + box.box.high[f]) / 2;
    // Half the width is at least 0.5 % of the range: over 0 to 10 a box at the single value 4 gets
    // a half width of 0.05 and is drawn from 0.395 to 0.405. The limits of 0 and 1 below keep a
    // widened box at the edge inside the range.
    const double half = std::max((box.box.high[f] - box.box.low[f]) / 2, 0.005 * span);
    const double low = std::max(0.0, (middle - half - discovery.rangeLow[f]) / span);
    const double high = std::min(1.0, (middle + half - discovery.rangeLow[f]) / span);
    char label[96];
    std::snprintf(label, sizeof label, "%.4g to %.4g of %.4g to %.4g (quasi-p %.2g)", box.box.low[f], box.box.high[f],
                  discovery.rangeLow[f], discovery.rangeHigh[f], p.quasiP[f]);
    // Rows count down, so the first restricted factor of the design stands on top.
    rows += std::to_string(restricted.size() - i) + " " + dataString(design.factors[f].name) + " " + chartNumber(low) +
            " " + chartNumber(high) + " " + dataString(label) + "\n";
  }
  std::string file = gnuplotString(writeData(script, rows));
  const int k = static_cast<int>(restricted.size());
  std::string body =
      "set title " +
      gnuplotString(discovery.condition.text + ": the chosen box (coverage " + chartNumber(std::round(box.coverage * 1000) / 1000) +
                    ", density " + chartNumber(std::round(box.density * 1000) / 1000) + ")") +
      "\nset xlabel 'position in the factor''s range over the runs (0 its lowest, 1 its highest value)'\n"
      "set ylabel 'restricted factor'\nset xrange [-0.02:1.02]\nset yrange [0.4:" + std::to_string(k) + ".6]\nset grid x\nunset key\n"
      "set style fill solid 0.9 noborder\nset ytics nomirror\n";
  // Three layers: a grey bar over the whole range, the box painted over it, and the label 0.42
  // above the row's centre, clear of the bar that ends at 0.3.
  body += "plot " + file + " using (0.5):1:(0):(1):($1-0.3):($1+0.3):ytic(2) with boxxyerror fc rgb '#E5E5E5', \\\n     " +
          file + " using (($3+$4)/2):1:3:4:($1-0.3):($1+0.3) with boxxyerror fc rgb '" + orange + "', \\\n     " +
          file + " using (0.5):($1+0.42):5 with labels font ',10'\n";
  addChart(script, "discovery_box", 900, std::max(260, 150 + 70 * k), body);
}

}  // namespace

// Works byte by byte, so the length stays the same: GDP (%) becomes GDP____. A letter that takes
// two bytes in UTF-8 becomes two underscores.
std::string chartFileStem(const std::string& text) {
  std::string stem = text;
  for (char& c : stem) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                 c == '-' || c == '_';
    if (!plain) {
      c = '_';
    }
  }
  return stem;
}

// Returns the names in the order the charts were added. The callback holds data by reference,
// which is enough because drawScript calls it before returning.
std::vector<std::string> drawEnsembleCharts(const fs::path& target, const EnsembleChartData& data) {
  return drawScript(target, [&data](Script& script) {
    for (const auto& [key, years] : data.fans) {
      addFanChart(script, key, years);
    }
    for (size_t o = 0; o < data.results.size(); ++o) {
      if (data.results[o].runs == 0) {
        continue;  // nothing to draw: the summary says so
      }
      addInfluenceChart(script, data, data.results[o]);
      addMorrisPlaneChart(script, data, data.results[o]);
      // outcomes.values runs parallel to results, so o must pick the same outcome in both.
      addScatterChart(script, data, data.results[o], data.outcomes.values[o]);
      addConvergenceChart(script, data, data.results[o]);
    }
    addStoppedChart(script, data);
    if (data.overTime != nullptr) {
      addOverTimeChart(script, data);
    }
    // Coverage is a share of the cases, so without a case there is nothing to plot.
    if (data.discovery != nullptr && data.discovery->prim.cases > 0) {
      addTradeoffChart(script, *data.discovery);
      addBoxChart(script, data.design, *data.discovery);
    }
  });
}
