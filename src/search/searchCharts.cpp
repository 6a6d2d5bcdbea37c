/*
 * Draws a search's results as gnuplot charts. drawSearchCharts hands one Script to the add
 * functions; each writes its points with writeData, builds a body of gnuplot commands that names
 * that data, and registers it with addChart. Values are plotted in the objectives' own units,
 * except on the parallel chart, where each axis is scaled to its feasible range.
 */
#include "search/searchCharts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "charts/chartScript.h"
#include "reportTool/gnuplotRunner.h"
#include "search/policyFront.h"

namespace {

// An x range of its own where all points share one x, which gnuplot would
// warn of.
std::string xRangeOf(const std::vector<double>& xs) {
  if (xs.empty()) return "";
  const auto [low, high] = std::minmax_element(xs.begin(), xs.end());
  if (*low != *high) return "";
  // A tenth of the value on either side, or 1 around zero, where a tenth would leave the range
  // empty: 50 gives [45:55] and 0 gives [-1:1].
  const double margin = *low == 0 ? 1 : std::fabs(*low) / 10;
  return "set xrange [" + chartNumber(*low - margin) + ":" + chartNumber(*low + margin) + "]\n";
}

constexpr const char* blue = "#0072B2";
constexpr const char* grey = "#BBBBBB";

// An axis's end as a label: four significant digits.
std::string axisEnd(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", value);
  return text;
}

void addParallelChart(Script& script, const SearchDesign& design, const std::vector<EvaluatedPolicy>& policies,
                      const std::vector<std::size_t>& front) {
  std::vector<std::string> axes = decisionNames(design);
  for (const Objective& o : design.objectives) axes.push_back(o.measure.name);
  // Axes run through the decisions first and then the objectives, in the order the names were
  // gathered above: with 3 decisions, axis 4 (from 0) is objectives[1].
  const auto valueOf = [&](const EvaluatedPolicy& p, std::size_t axis) {
    return axis < p.decisions.size() ? p.decisions[axis] : p.objectives[axis - p.decisions.size()];
  };
  // The infinities let the first feasible policy set both ends. Infeasible policies are kept out,
  // so an extreme one cannot squeeze the others together.
  std::vector<double> low(axes.size(), INFINITY), high(axes.size(), -INFINITY);
  for (std::size_t a = 0; a < axes.size(); ++a)
    for (const EvaluatedPolicy& p : policies)
      if (p.feasible) low[a] = std::min(low[a], valueOf(p, a)), high[a] = std::max(high[a], valueOf(p, a));
  // The y range leaves room for the labels placed at -0.06 and 1.06, outside the scaled 0 to 1.
  // The x range ends 0.4 past the last axis by joining text: 5 axes give [0.6:5.4].
  std::string body = "set title " + gnuplotString("the " + std::to_string(front.size()) +
                                                 " non-dominated policies among every feasible one evaluated (grey)") +
                     "\nset yrange [-0.1:1.1]\nset xrange [0.6:" + std::to_string(axes.size()) +
                     ".4]\nunset ytics\nset grid xtics\nset key off\nset xtics (";
  for (std::size_t a = 0; a < axes.size(); ++a) body += (a ? ", " : "") + gnuplotString(axes[a]) + " " + std::to_string(a + 1);
  body += ")\n";
  for (std::size_t a = 0; a < axes.size(); ++a) {
    const std::string at = std::to_string(a + 1);
    body += "set label " + gnuplotString(axisEnd(low[a])) + " at " + at + ",-0.06 center\n";
    body += "set label " + gnuplotString(axisEnd(high[a])) + " at " + at + ",1.06 center\n";
  }
  // One data block for a list of policies. The blank line after a policy breaks gnuplot's line, so
  // that one policy is not joined to the next. With nothing chosen, a NaN row takes the place of
  // empty data.
  const auto lines = [&](const auto& chosen) {
    std::string rows;
    for (const EvaluatedPolicy* p : chosen) {
      for (std::size_t a = 0; a < axes.size(); ++a) {
        const double v = valueOf(*p, a);
        // On an axis from 2 to 10, the value 4 lands at 0.25. An axis whose policies agree has no
        // span to divide by, so its points sit in the middle.
        rows += std::to_string(a + 1) + " " + chartNumber(high[a] > low[a] ? (v - low[a]) / (high[a] - low[a]) : 0.5) + "\n";
      }
      rows += "\n";
    }
    return rows.empty() ? std::string("NaN NaN\n") : rows;
  };
  std::vector<const EvaluatedPolicy*> feasible, best;
  for (const EvaluatedPolicy& p : policies)
    if (p.feasible) feasible.push_back(&p);
  for (std::size_t i : front) best.push_back(&policies[i]);
  // Grey comes first because gnuplot draws in plot order, which keeps the front's blue lines on
  // top.
  body += "plot " + gnuplotString(writeData(script, lines(feasible))) + " using 1:2 with lines lc rgb '" + grey +
          "', \\\n     " + gnuplotString(writeData(script, lines(best))) + " using 1:2 with linespoints lw 2 lc rgb '" +
          blue + "' pt 7 ps 0.7\n";
  // The chart widens with its axes: 5 of them make it 180 + 700 = 880 wide.
  addChart(script, "parallel", 180 + 140 * static_cast<int>(axes.size()), 520, body);
}

void addTradeoffChart(Script& script, const SearchDesign& design, const std::vector<EvaluatedPolicy>& policies,
                      const std::vector<std::size_t>& front) {
  std::string all, best;
  std::vector<double> xs;
  for (const EvaluatedPolicy& p : policies)
    if (p.feasible) all += chartNumber(p.objectives[0]) + " " + chartNumber(p.objectives[1]) + "\n", xs.push_back(p.objectives[0]);
  // The points are joined by a line, so a copy is sorted by the first objective to make it run
  // from left to right; the front itself keeps its order.
  std::vector<std::size_t> sorted = front;
  std::sort(sorted.begin(), sorted.end(), [&](std::size_t a, std::size_t b) { return policies[a].objectives[0] < policies[b].objectives[0]; });
  for (std::size_t i : sorted) best += chartNumber(policies[i].objectives[0]) + " " + chartNumber(policies[i].objectives[1]) + "\n";
  const auto label = [](const Objective& o) {
    return o.measure.name + (o.maximised() ? " (more is better)" : " (less is better)");
  };
  std::string body = "set title " + gnuplotString("trade-off: every feasible policy evaluated and the non-dominated ones") +
                     "\nset xlabel " + gnuplotString(label(design.objectives[0])) + "\nset ylabel " +
                     gnuplotString(label(design.objectives[1])) + "\nset grid\nset key outside bottom center horizontal\n" + xRangeOf(xs);
  if (all.empty()) all = "NaN NaN\n";
  if (best.empty()) best = "NaN NaN\n";
  body += "plot " + gnuplotString(writeData(script, all)) + " using 1:2 with points pt 7 ps 0.5 lc rgb '" + grey +
          "' title 'evaluated', \\\n     " + gnuplotString(writeData(script, best)) +
          " using 1:2 with linespoints pt 7 ps 0.9 lw 2 lc rgb '" + blue + "' title 'non-dominated'\n";
  addChart(script, "tradeoff", 820, 600, body);
}

void addConvergenceChart(Script& script, const std::vector<EvaluatedPolicy>& policies, const std::vector<GenerationEnd>& ends,
                         const std::vector<double>& reference) {
  std::string rows;
  std::vector<double> xs;
  for (const GenerationEnd& end : ends) {
    // Earlier fronts are measured against the same final reference, so that the curve compares
    // like with like.
    rows += std::to_string(end.evaluations) + " " + chartNumber(hypervolumeOf(policies, end.front, reference)) + "\n";
    xs.push_back(static_cast<double>(end.evaluations));
  }
  std::string body = "set title " + gnuplotString("hypervolume of the non-dominated policies after each generation") +
                     "\nset xlabel 'policies evaluated'\nset ylabel 'hypervolume'\nset grid\nset key off\n" + xRangeOf(xs);
  body += "plot " + gnuplotString(writeData(script, rows)) + " using 1:2 with linespoints pt 7 lw 2 lc rgb '" + blue + "'\n";
  addChart(script, "convergence", 820, 500, body);
}

}  // namespace

void drawSearchCharts(const std::filesystem::path& target, const SearchDesign& design,
                      const std::vector<EvaluatedPolicy>& policies, const std::vector<GenerationEnd>& ends,
                      const std::vector<double>& reference) {
  // Needs at least one generation end, as it reads the last one; runSearch calls it only then. An
  // empty front drops the parallel chart, and a single objective has no trade-off to draw.
  drawScript(target, [&](Script& script) {
    const std::vector<std::size_t>& front = ends.back().front;
    if (!front.empty()) addParallelChart(script, design, policies, front);
    if (design.objectives.size() >= 2) addTradeoffChart(script, design, policies, front);
    addConvergenceChart(script, policies, ends, reference);
  });
}
