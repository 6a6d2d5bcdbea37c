/*
 * Turns the reports of one or more runs into PNG and SVG charts: it writes data files and one
 * gnuplot script into a staged directory, runs gnuplot there and commits the images once they look
 * complete. A value travels from a report into a Series, perhaps through a mean or ratio, then
 * into a data file that a plot item of a Panel names. The country index ties together rows,
 * colours, points and names, while the run index sets file names and dash patterns. Lines must be
 * added before addChart, which turns the panels and their shared Legend into script text.
 */
#include "reportTool/charts.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <span>
#include <stdexcept>

#include "model/countryRecord.h"
#include "reportTool/chartUnits.h"
#include "reportTool/gnuplotRunner.h"
#include "reportTool/stagedDirectory.h"

namespace fs = std::filesystem;

namespace {

// NaN marks a value that is absent, so that it stays distinct from a true 0. Comparisons with it
// are false and arithmetic keeps it NaN, and gnuplot leaves such points out of a line.
constexpr double missing = std::numeric_limits<double>::quiet_NaN();

// Values of one year (or one x position) by country index, 0 the world.
using Row = std::array<double, countryCount + 1>;
using Series = std::map<int, Row>;

// A plain value-initialised Row would hold zeros, which would be drawn as data. Rows therefore
// start from this one, and a country without a value in some year shows a gap.
Row missingRow() {
  Row row;
  row.fill(missing);
  return row;
}

// One run as the charts see it. Its position in the vector of runs is the run index that picks
// file names and dash patterns, and position 0 is the run the others are compared with.
struct RunData {
  std::string label;  // the directory as given, with the run's status when it stopped
  // Refers to an element of the vector passed to plotRuns, which must outlive this object.
  const Run& run;
};

// The Okabe-Ito palette, safe for colour-blind readers, one colour per
// country throughout (element 0, grey, for world values), and a point shape
// per country that tells the countries apart in print.
constexpr std::string_view countryColours[] = {"#999999", "#0072B2", "#56B4E9", "#009E73",
                                               "#E69F00", "#CC79A7", "#D55E00", "#000000"};
// Indexed by country like countryColours, so the two arrays must keep the same length and order.
constexpr int countryPoints[] = {1, 5, 4, 7, 6, 9, 8, 13};
// resource, service, industry
constexpr std::string_view goodsColours[] = {"#D55E00", "#0072B2", "#009E73"};
// Runs parallel to goodsColours and to the lists of prices and names in buildCharts: index 0 is
// the resource, 1 the services, 2 the industrial goods.
constexpr int goodsPoints[] = {9, 5, 7};
// A neutral colour for legend entries that stand for a run, not a country. The pyramids also use
// it for the outlines of further runs.
constexpr std::string_view runLegendColour = "#404040";

// Solid for the first run, then dashed patterns.
int dashTypeOf(size_t run) { return run == 0 ? 1 : static_cast<int>((run - 1) % 4) + 2; }

// Formats to 12 significant digits without trailing zeros, so 5.0 gives "5" and can serve in
// labels as well as in data. Sign, digits, point and exponent fit well within the 32 bytes.
std::string number(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.12g", value);
  return buffer;
}

// Collects one variable of one report, scaled by `factor` (100 turns a fraction into a
// percentage). A year in which the variable does not occur gets no row at all, and a country not
// mentioned in a year that has a row stays NaN. Of two values for the same year and country the
// later one wins.
Series seriesOf(const RunData& run, std::string_view fileName, std::string_view variable, double factor = 1) {
  Series series;
  for (const ReportValue& value : reportOf(run.run, fileName).values) {
    if (value.variable == variable) {
      // try_emplace leaves an existing row alone, so values already stored for other countries of
      // that year survive.
      auto [row, added] = series.try_emplace(value.year, missingRow());
      row->second[static_cast<size_t>(value.country)] = value.value * factor;
    }
  }
  return series;
}

// Emigrants of each origin (summed over destinations) or, with `byDestination`,
// arrivals in each destination (a quarter of what is sent there).
Series migrationTotals(const RunData& run, bool byDestination) {
  // Each matching value is a flow from value.country to the country named after the prefix. If A
  // sends 0.4 to B and 0.2 to C, the origins view gives A 0.6, and the destinations view gives B
  // 0.1 and C 0.05.
  Series series;
  constexpr std::string_view prefix = "flowTo.";
  for (const ReportValue& value : reportOf(run.run, "migrants.txt").values) {
    if (!value.variable.starts_with(prefix)) {
      continue;
    }
    // Stays 0, the world's element, when the rest of the name is no country id.
    int destination = 0;
    for (int c = 1; c <= countryCount; ++c) {
      if (value.variable.substr(prefix.size()) == countryIds[c]) {
        destination = c;
      }
    }
    auto [row, added] = series.try_emplace(value.year, missingRow());
    double& total = row->second[static_cast<size_t>(byDestination ? destination : value.country)];
    // The row starts as NaN, and NaN plus a number is NaN, so the first flow has to replace it
    // with 0 before adding. A country without flows that year keeps NaN.
    total = (std::isnan(total) ? 0 : total) + (byDestination ? 0.25 * value.value : value.value);
  }
  return series;
}

// The rate actually applied: the written rate is before the floor at 0.
Series emigrationRates(const RunData& run) {
  // The factor 100 gives percentages, and flooring afterwards is equivalent because the factor is
  // positive.
  Series series = seriesOf(run, "migrants.txt", "unflooredEmigrationRate", 100);
  for (auto& [year, row] : series) {
    for (double& rate : row) {
      // The comparison is false for NaN, so a missing rate stays missing and does not become 0.
      if (rate < 0) {
        rate = 0;
      }
    }
  }
  return series;
}

// The mean over the `width` years centred on each year (fewer at the ends).
Series movingMean(const Series& series, int width) {
  // The window is measured in years, not in rows. For width 9, width / 2 is 4, so year 20 averages
  // years 16 to 24 and a series starting in year 1 averages years 1 to 5 there. An even width
  // would cover one year more than it says: 8 also gives nine years.
  Series result;
  for (const auto& [year, row] : series) {
    Row mean = missingRow();
    for (size_t c = 0; c < mean.size(); ++c) {
      double sum = 0;
      int count = 0;
      // lower_bound finds the first year present in the window, so gaps in the series and its ends
      // need no special case.
      for (auto at = series.lower_bound(year - width / 2); at != series.end() && at->first <= year + width / 2;
           ++at) {
        // A missing value counts neither in the sum nor in the divisor. A country missing in the
        // centre year still gets a mean if a neighbouring year has a value.
        if (std::isfinite(at->second[c])) {
          sum += at->second[c];
          ++count;
        }
      }
      // With no finite value in the window the division would be 0 / 0, so the country keeps its
      // NaN.
      if (count > 0) {
        mean[c] = sum / count;
      }
    }
    result[year] = mean;
  }
  return result;
}

// 100 * run / base, or with `difference` run - base, where both have a value.
Series relativeTo(const Series& base, const Series& run, bool difference) {
  // With base 50 and run 55 the ratio is 110 and the difference 5. A year that only one of the two
  // series holds is left out, so a run that stopped early is compared over the shared years.
  Series result;
  for (const auto& [year, row] : run) {
    auto found = base.find(year);
    if (found == base.end()) {
      continue;
    }
    Row relative = missingRow();
    for (size_t c = 0; c < row.size(); ++c) {
      double b = found->second[c];
      double v = row[c];
      // A base of 0 rules out the ratio but is a normal value for a difference, for instance zero
      // unemployment.
      if (std::isfinite(b) && std::isfinite(v) && (difference || b != 0)) {
        relative[c] = difference ? v - b : 100 * v / b;
      }
    }
    result[year] = relative;
  }
  return result;
}

// Whether the country's (0: the world's) values can be drawn at all.
bool hasData(const Series& series, int country, bool logScale) {
  // Callers use this to leave out a line together with its legend entry. On a log scale a value of
  // 0 or below has no position, so at least one positive value is needed.
  for (const auto& [x, row] : series) {
    double v = row.at(static_cast<size_t>(country));
    if (std::isfinite(v) && (!logScale || v > 0)) {
      return true;
    }
  }
  return false;
}

// The gnuplot script being built and the files it reads and writes, all
// named by this program and relative to gnuplot's working directory.
struct ChartScript {
  // The staged directory gnuplot runs in. Data files are written beneath it, while the script text
  // names them by relative path.
  fs::path directory;
  std::string text;
  // addChart appends the name of each image here, and plotRuns checks and commits exactly this
  // list. An image left out of it would never reach the target directory.
  std::vector<std::string> outputs;
  // In the order of the runs, so the index is the run index used for dash patterns.
  std::vector<std::string> runLabels;
  std::array<std::string, countryCount + 1> countryNames;  // for legends, valid UTF-8
  std::string titleSuffix;  // the status of a single run that stopped
};

// Binary mode keeps line ends as single newlines on every platform.
void writeDataFile(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary);
  out << text;
  // Closing flushes the buffer, so a full disk may show up only here. The single test after it
  // covers a failed open, write and close alike, because the stream's failure state persists.
  out.close();
  if (!out) {
    throw std::runtime_error("cannot write " + file.string() + ": " + std::strerror(errno));
  }
}

// Writes `text` as the data file `stem` of run index `run`; returns its
// name in the script's directory.
std::string writeRunData(ChartScript& script, size_t run, const std::string& stem, const std::string& text) {
  // Run index 0 becomes r1, as in data/r1_population.dat. The stem must be unique among the
  // charts, since a second use for the same run would overwrite the file an earlier plot item
  // still names. That is why the comparison prefixes its stems with "compare_". The data directory
  // must already exist.
  std::string name = "data/r" + std::to_string(run + 1) + "_" + stem + ".dat";
  writeDataFile(script.directory / name, text);
  return name;
}

// Writes the series as a data file: column 1 the year (or x position),
// column 2 the world value, column 2 + c country c; returns its name.
std::string dataFileFor(ChartScript& script, size_t run, const std::string& stem, const Series& series) {
  // The leading # makes the header a comment to gnuplot, so it takes no part in the plot.
  std::string text = "# x world";
  for (int c = 1; c <= countryCount; ++c) {
    text.append(" ").append(countryIds[c]);
  }
  text += '\n';
  for (const auto& [x, row] : series) {
    text += std::to_string(x);
    for (double v : row) {
      // A placeholder word keeps the columns aligned. Leaving the field empty would shift the
      // values of the following countries one column to the left.
      text.append(" ").append(std::isnan(v) ? "NaN" : number(v));
    }
    text += '\n';
  }
  return writeRunData(script, run, stem, text);
}

// One set of axes with its plot items. A panel whose `lines` stay empty is still drawn, with the
// words "no data", so a chart's layout does not depend on its data.
struct Panel {
  std::string title;
  std::string xlabel;
  std::string ylabel;
  bool logScale = false;
  std::string setup;               // gnuplot settings of this panel only, undone by the next
  std::vector<std::string> lines;  // plot items, without legend titles
};

// The title shows only in charts of several panels. addChart gives a lone panel the chart's own
// title, so callers with one panel pass an empty string.
Panel makePanel(std::string title, std::string ylabel, bool logScale = false, std::string xlabel = "year") {
  Panel panel;
  panel.title = std::move(title);
  panel.xlabel = std::move(xlabel);
  panel.ylabel = std::move(ylabel);
  panel.logScale = logScale;
  return panel;
}

// Gives "population (millions)" or, on a log scale, "net pollution (units of the environment
// capacity, log scale)". The flag only changes the text, and the panel's own logScale must be set
// to match.
std::string withUnit(std::string_view quantity, std::string_view unit, bool logScale = false) {
  std::string label(quantity);
  label.append(" (").append(unit).append(logScale ? ", log scale)" : ")");
  return label;
}

// The legend of a chart: one entry per country (or other item) drawn in any
// of its panels, in country order, then the runs when there are several.
struct LineStyle {
  // A view, not a copy, so the text must outlive the style. The colours used here are constants of
  // static lifetime.
  std::string_view colour;
  int dashType = 1;
  int pointType = 0;  // 0: no points
  int pointInterval = 10;
};

// A legend line that is not a country's, such as a good or a filled box. When `item` is empty,
// `style` describes the line, otherwise `style` is ignored.
struct LegendEntry {
  LineStyle style;
  std::string title;
  std::string item;  // a plot item of its own (boxes) instead of a line
};

// Shared by the panels of one chart: each call of addCountryLines adds its countries, so the
// legend lists a country that is drawn in at least one panel, and lists it once.
struct Legend {
  std::array<bool, countryCount + 1> countries{};
  // A point symbol on every tenth data row by default. addCountryLines reads it for each line, so
  // a change must come before the first call to keep lines and legend alike.
  int pointInterval = 10;
  std::vector<LegendEntry> others;
  bool runs = true;  // list the runs' line patterns when there are several
};

// Builds the part of a plot item that follows the data source. Lines and legend entries both come
// through here, so that a legend sample looks like its line.
std::string styleText(const LineStyle& style) {
  std::string text = style.pointType > 0 ? "with linespoints pt " + std::to_string(style.pointType) +
                                               " ps 1.1 pi " + std::to_string(style.pointInterval)
                                         : std::string("with lines");
  return text + " lw 2 lc rgb " + gnuplotString(style.colour) + " dt " + std::to_string(style.dashType);
}

// Colour and point shape depend only on the country, the dash pattern only on the run, so a reader
// can tell both from one line.
LineStyle countryStyle(int country, size_t run, int pointInterval) {
  return {countryColours[country], dashTypeOf(run), countryPoints[country], pointInterval};
}

// Columns count from 1 and column 1 is the x position. The item carries no title because legend
// entries are separate items, which avoids one entry per run and panel.
std::string plotItem(const std::string& file, int column, const LineStyle& style) {
  return gnuplotString(file) + " using 1:" + std::to_string(column) + " " + styleText(style) + " notitle";
}

// Plotting NaN draws nothing but still produces an entry in gnuplot's key, so an entry can be made
// independently of the data.
std::string legendItem(const LineStyle& style, const std::string& title) {
  return "NaN " + styleText(style) + " title " + gnuplotString(title);
}

// Lines of `countries` for each run's series.
void addCountryLines(ChartScript& script, Panel& panel, Legend& legend, const std::string& stem,
                     const std::vector<Series>& perRun, std::span<const int> countries, size_t firstRun = 0) {
  // perRun[0] belongs to run index firstRun. The comparison passes 1, because its first series is
  // the second run's: that gives the file prefix r2 and the second run's dash pattern.
  std::vector<std::string> files;
  for (size_t r = 0; r < perRun.size(); ++r) {
    files.push_back(dataFileFor(script, r + firstRun, stem, perRun[r]));
  }
  for (int c : countries) {
    for (size_t r = 0; r < perRun.size(); ++r) {
      // Skipping here also keeps the country out of the legend, and a panel in which nothing can
      // be drawn ends up without lines, which emitPanel handles.
      if (!hasData(perRun[r], c, panel.logScale)) {
        continue;
      }
      // Column 2 holds the world, so country 1 is in column 3.
      panel.lines.push_back(plotItem(files[r], c + 2, countryStyle(c, r + firstRun, legend.pointInterval)));
      legend.countries[static_cast<size_t>(c)] = true;
    }
  }
}

// Turns the legend into plot items in display order. The world's flag, element 0, is not looked
// at, so a world line needs an entry in `others`.
std::vector<std::string> legendItems(const Legend& legend, const ChartScript& script) {
  std::vector<std::string> items;
  for (int c = 1; c <= countryCount; ++c) {
    if (legend.countries[static_cast<size_t>(c)]) {
      // Run index 0 gives the solid pattern: the entry stands for the country in whichever run,
      // and the runs' patterns are listed separately below.
      items.push_back(legendItem(countryStyle(c, 0, legend.pointInterval), script.countryNames[c]));
    }
  }
  for (const LegendEntry& entry : legend.others) {
    items.push_back(entry.item.empty() ? legendItem(entry.style, entry.title)
                                       : entry.item + " title " + gnuplotString(entry.title));
  }
  // With a single run the pattern tells nothing, so no entry is made.
  if (legend.runs && script.runLabels.size() > 1) {
    for (size_t r = 0; r < script.runLabels.size(); ++r) {
      items.push_back(legendItem(LineStyle{runLegendColour, dashTypeOf(r)}, script.runLabels[r]));
    }
  }
  return items;
}

constexpr std::string_view keyPlacement =
    "set key at screen 0.845, screen 0.88 left top vertical Left reverse samplen 4 spacing 1.3 noenhanced\n";

// Settings a panel may change, back to those every panel starts from.
constexpr std::string_view panelDefaults =
    "unset logscale\nunset colorbox\nset grid\nset autoscale\nset xtics autofreq\nset ytics autofreq\n"
    "set border\nunset label\nunset arrow\nset offsets 0, 0, 0, 0\nunset xzeroaxis\nset style fill empty\n"
    "set format x '% h'\nset format y '% h'\n";

// The order of the settings matters: first the defaults that undo the previous panel, then the
// general settings, then the panel's own setup, which may override them, and the plot command
// last.
void emitPanel(std::string& text, const Panel& panel, const std::string& title,
               const std::vector<std::string>& legend) {
  text += panelDefaults;
  text += "set title " + gnuplotString(title) + "\n";
  text += "set xlabel " + gnuplotString(panel.xlabel) + "\n";
  text += "set ylabel " + gnuplotString(panel.ylabel) + "\n";
  text += "set autoscale xfix\n";
  if (panel.logScale) {
    text += "set logscale y\n";
  } else {
    // The third offset is the one at the top. It is skipped on a log scale and can be cancelled by
    // the panel's setup, as the pyramids and the heat map do.
    text += "set offsets 0, 0, graph 0.05, 0\n";  // room above the highest value
  }
  text += panel.setup;
  text += legend.empty() ? "unset key\n" : std::string(keyPlacement);
  std::vector<std::string> items = panel.lines;
  if (items.empty()) {
    // Nothing here gives gnuplot a range to derive, so both ranges are set by hand. They come
    // after the panel's setup and replace its ranges, and the log scale is dropped because the y
    // range starts at 0.
    text += "set xrange [1:" + std::to_string(finalYear) +
            "]\nset yrange [0:1]\nunset logscale y\nset label 1 'no data' at graph 0.5, graph 0.5 center\n";
    items.push_back("NaN notitle");
  }
  // Key entries belong to a plot command, so the legend has to be part of the same command as the
  // lines.
  items.insert(items.end(), legend.begin(), legend.end());
  text += "plot ";
  for (size_t i = 0; i < items.size(); ++i) {
    // The backslash before the line break continues the command, so the whole list is one plot
    // statement.
    text += (i == 0 ? "" : ", \\\n     ") + items[i];
  }
  text += "\n";
}

// The chart of several runs against the first, drawn only for two or more.
const std::string comparisonChart = "comparison";

// Emits the chart twice, once per image format, from the same panels and legend. `rows` and
// `columns` matter only for several panels, and the grid must have room for them.
void addChart(ChartScript& script, const std::string& name, const std::string& title, int rows, int columns,
              int width, int height, const std::vector<Panel>& panels, const Legend& legend) {
  std::string chartTitle = title + script.titleSuffix;
  std::vector<std::string> legendText = legendItems(legend, script);
  struct Terminal {
    const char* extension;
    const char* definition;
  };
  const Terminal terminals[] = {
      {".png", "pngcairo size %d,%d font 'DejaVu Sans,12' noenhanced background rgb 'white'"},
      {".svg", "svg size %d,%d dynamic font 'DejaVu Sans,12' noenhanced background rgb 'white'"},
  };
  for (const Terminal& terminal : terminals) {
    char definition[160];
    // Both definitions take exactly two integers, width and then height. A new entry has to do the
    // same and fit the 160 bytes.
    std::snprintf(definition, sizeof definition, terminal.definition, width, height);
    std::string output = name + terminal.extension;
    script.outputs.push_back(output);
    std::string& text = script.text;
    // reset clears what the previous chart left behind, such as margins and ranges, so the charts
    // do not depend on their order in the script.
    text += "reset\nset terminal " + std::string(definition) + "\n";
    text += "set output " + gnuplotString(output) + "\n";
    if (panels.size() == 1) {
      // The plot ends at 0.82 of the width, which leaves the space from 0.845 on for the key that
      // keyPlacement sets there.
      text += "set lmargin at screen 0.09\nset rmargin at screen 0.82\n"
              "set bmargin at screen 0.1\nset tmargin at screen 0.9\n";
      emitPanel(text, panels[0], chartTitle, legendText);
    } else {
      text += "set multiplot layout " + std::to_string(rows) + "," + std::to_string(columns) +
              " margins 0.09,0.82,0.08,0.9 spacing 0.08,0.1 title " + gnuplotString(chartTitle) + "\n";
      for (const Panel& panel : panels) {
        // The panels get an empty legend, and so no key. The shared one follows as a plot of its
        // own.
        emitPanel(text, panel, panel.title, {});
      }
      // The legend gets a plot of its own in the right-hand column, as tall
      // as the chart: a panel would limit it to the panel's height.
      text += std::string(panelDefaults) +
              "unset title\nunset xlabel\nunset ylabel\nunset border\nunset xtics\nunset ytics\n"
              "unset grid\n"
              "set lmargin at screen 0.83\nset rmargin at screen 0.99\n"
              "set bmargin at screen 0.08\nset tmargin at screen 0.9\n"
              "set xrange [0:1]\nset yrange [0:1]\n" +
              std::string(keyPlacement) + "plot NaN notitle";
      for (const std::string& item : legendText) {
        text += ", \\\n     " + item;
      }
      text += "\nunset multiplot\n";
    }
    // An empty output name closes the image file, so its last bytes are written before the next
    // chart begins.
    text += "set output\n";
  }
}

// `series` of each run, in the order of the runs.
auto forEachRun(const std::vector<RunData>& runs, auto series) {
  // The element type is whatever `series` returns, a Series or an AgeCounts. The call inside
  // decltype is not evaluated, so it does not touch the first run.
  std::vector<decltype(series(runs.front()))> result;
  for (const RunData& run : runs) {
    result.push_back(series(run));
  }
  return result;
}

// Population pyramids: for each country the shares of its age groups per
// year of age, the first year to the left, the last to the right; further
// runs' last year as outlines. The groups are the five-year bands when the
// run's data.csv holds them (worldsim --data --ages five-year), else the
// four groups of pop_data.txt.
struct AgeGroup {
  // The lower bound is included and `to` is not: ages 0 to 5 are from 0 to 6, six years of age.
  double from;
  double to;  // drawn up to this age
  std::string label;
};

// A run's population and the sizes of its age groups, by year.
struct AgeCounts {
  // Parallel to `counts`: counts[g] holds the sizes of groups[g], and both must be filled in the
  // same order.
  std::vector<AgeGroup> groups;
  Series population;
  std::vector<Series> counts;  // of each group
  bool bands = false;
};

// Chooses between the two sources of age groups by whether the run has any bands. The total
// population comes from pop_data.txt in either case.
AgeCounts ageCountsOf(const RunData& run) {
  AgeCounts ages{{}, seriesOf(run, "pop_data.txt", "population"), {}, !run.run.populationBands.empty()};
  if (ages.bands) {
    for (size_t band = 0; band < populationBandCount; ++band) {
      const double from = 5.0 * static_cast<double>(band);
      const bool last = band + 1 == populationBandCount;
      // Band 3 starts at 15, is drawn to 20 and is labelled "15-19". The open last band has no
      // upper age, so it is drawn as if it ended at 90.
      ages.groups.push_back({from, last ? 90 : from + 5,
                             last ? "80+" : number(from) + "-" + number(from + 4)});
      Series& series = ages.counts.emplace_back();
      for (const auto& [year, byCountry] : run.run.populationBands) {
        Row& row = series.try_emplace(year, missingRow()).first->second;
        // Starts at country 1, so the world's element stays NaN.
        for (size_t c = 1; c < row.size(); ++c) row[c] = byCountry[c][band];
      }
    }
    return ages;
  }
  constexpr std::string_view variables[] = {"pop0to5", "pop6to17", "pop18to64", "pop65plus"};
  ages.groups = {{0, 6, "0-5"}, {6, 18, "6-17"}, {18, 65, "18-64"}, {65, 90, "65+"}};
  // The variables are listed in the order of the groups above, which keeps counts and groups
  // parallel.
  for (std::string_view variable : variables) ages.counts.push_back(seriesOf(run, "pop_data.txt", variable));
  return ages;
}

// One age group of a country's pyramid: % of the population per year of
// age in the first and in the last year (not finite where the population
// is 0 or missing).
struct PyramidBar {
  // Points into the AgeCounts the bars were made from, which must outlive them.
  const AgeGroup* group;
  double first;
  double last;
};

// The bars of one country's pyramid; none when the run has no year.
std::vector<PyramidBar> pyramidBars(const AgeCounts& ages, int country) {
  // The first and last year come from the population series. The share is divided by the number of
  // ages in the group, so groups of unequal width compare fairly: 12 % of the population at ages
  // 0-5 is a bar of 2 over six years, and the bar's area stands for the 12 %.
  const Series& population = ages.population;
  // An empty map has no first or last element to read.
  if (population.empty()) {
    return {};
  }
  int firstYear = population.begin()->first;
  int lastYear = population.rbegin()->first;
  std::vector<PyramidBar> bars;
  auto c = static_cast<size_t>(country);
  auto share = [&](const Series& counts, int year) {
    const auto found = counts.find(year);
    // `year` was taken from this population series, so at() finds it. A population of 0 gives
    // infinity or NaN, which the functions that use the bars filter out.
    return found == counts.end() ? missing : found->second[c] / population.at(year)[c] * 100;
  };
  for (size_t g = 0; g < ages.groups.size(); ++g) {
    const AgeGroup& group = ages.groups[g];
    double span = group.to - group.from;
    bars.push_back({&group, share(ages.counts[g], firstYear) / span, share(ages.counts[g], lastYear) / span});
  }
  return bars;
}

// Rows of the chart data: age from, age to, first, last.
std::string pyramidData(const std::vector<PyramidBar>& bars) {
  // The column order is fixed by the plot items in addPyramids, which refer to $1 to $4. Infinite
  // shares are written as NaN too, so that they draw no box.
  std::string text;
  for (const PyramidBar& bar : bars) {
    text += number(bar.group->from) + " " + number(bar.group->to) + " " +
            (std::isfinite(bar.first) ? number(bar.first) : "NaN") + " " +
            (std::isfinite(bar.last) ? number(bar.last) : "NaN") + "\n";
  }
  return text;
}

// The widest finite bar; 0 when there is none.
double widestBar(const std::vector<PyramidBar>& bars) {
  double widest = 0;
  for (const PyramidBar& bar : bars) {
    for (double share : {bar.first, bar.last}) {
      if (std::isfinite(share)) widest = std::fmax(widest, share);
    }
  }
  return widest;
}

void addPyramids(ChartScript& script, const std::vector<RunData>& runs) {
  constexpr std::string_view firstColour = "#56B4E9";
  constexpr std::string_view lastColour = "#D55E00";
  std::vector<Panel> panels;
  // Kept until the panels are finished, because the bars point to the groups in here.
  std::vector<AgeCounts> ages = forEachRun(runs, ageCountsOf);
  // The legend names the years of the first run, with 0 standing in when that run has no
  // population data.
  int firstYear = ages[0].population.empty() ? 0 : ages[0].population.begin()->first;
  int lastYear = ages[0].population.empty() ? 0 : ages[0].population.rbegin()->first;
  std::string ytics = "set ytics (";
  const std::vector<AgeGroup>& groups = ages[0].groups;
  for (const AgeGroup& group : groups) {
    // A band is labelled at its start, 80+ in its middle; a wide group in its middle.
    const bool atStart = ages[0].bands && &group != &groups.back();
    // Bands starting at 5, 15 and so on get no tic, which leaves 0, 10, 20 up to 70 and then
    // "80+". The last group is exempt from the skip because it closes the list.
    if (ages[0].bands && static_cast<int>(group.from) % 10 != 0 && &group != &groups.back()) continue;
    // A wide group is labelled in its middle, so "6-17" stands at age 12, and "80+" at 85.
    ytics += gnuplotString(atStart ? number(group.from) : group.label) + " " +
             number(atStart ? group.from : (group.from + group.to) / 2) +
             (&group == &groups.back() ? ")\n" : ", ");
  }
  for (int c : reportLayout::allCountries) {
    Panel panel = makePanel(script.countryNames[c], "age (years)", false,
                            ages[0].bands ? "% of the population per year of age (80+ spread over 80-89)"
                                          : "% of the population per year of age (65+ spread over 65-89)");
    // The offsets go back to 0 so that the age axis ends exactly at 90, without the room emitPanel
    // leaves at the top.
    panel.setup = ytics + "set yrange [0:90]\nset offsets 0, 0, 0, 0\n"
                          "set style fill solid 0.85 border rgb '#404040'\n"
                          "set arrow from 0, graph 0 to 0, graph 1 nohead lc rgb '#404040' dt 1\n";
    double widest = 0;
    for (size_t r = 0; r < runs.size(); ++r) {
      const std::vector<PyramidBar> bars = pyramidBars(ages[r], c);
      if (bars.empty()) {
        continue;
      }
      const std::string data = pyramidData(bars);
      std::string file =
          gnuplotString(writeRunData(script, r, "pyramid_" + std::string(countryIds[c]), data));
      if (r == 0) {
        // The six columns are x, y, x low, x high, y low and y high of a box. A first-year share
        // of 2 becomes a box from -2 to 0, left of the centre line.
        panel.lines.push_back(file + " using (-$3/2):(($1+$2)/2):(-$3):(0):1:2 with boxxyerror lc rgb " +
                              gnuplotString(firstColour) + " notitle");
        // The last year grows to the right, from 0 to the share in column 4.
        panel.lines.push_back(file + " using ($4/2):(($1+$2)/2):(0):4:1:2 with boxxyerror lc rgb " +
                              gnuplotString(lastColour) + " notitle");
      } else {
        // Further runs show only their last year, unfilled, so the first run's bars remain visible
        // beneath.
        panel.lines.push_back(file + " using ($4/2):(($1+$2)/2):(0):4:1:2 with boxxyerror fs empty lc rgb " +
                              gnuplotString(runLegendColour) + " lw 2 dt " + std::to_string(dashTypeOf(r)) +
                              " notitle");
      }
      widest = std::fmax(widest, widestBar(bars));
    }
    if (widest > 0) {
      // Both sides count from 0: the tics carry no minus sign.
      double step = widest > 2 ? 1 : widest > 1 ? 0.5 : widest > 0.4 ? 0.2 : 0.1;
      // The axis is symmetric and a tenth wider than the longest bar. With a widest bar of 2.3 it
      // runs from -2.53 to 2.53 with a step of 1, giving tics at -2, -1, 0, 1 and 2.
      panel.setup += "set xrange [-" + number(widest * 1.1) + ":" + number(widest * 1.1) + "]\nset xtics (";
      // The small tolerance keeps the outermost tic when repeated adding of a step such as 0.1
      // ends slightly above the widest bar.
      for (double tic = -std::floor(widest / step) * step; tic <= widest + 1e-9; tic += step) {
        // Rounds to a whole multiple of the step, so accumulated error does not show in the
        // positions and the middle tic is at 0.
        double shown = std::round(tic / step) * step;
        char label[32];
        std::snprintf(label, sizeof label, step < 1 ? "%.1f" : "%.0f", std::fabs(shown));
        // Uses the loop's own condition to tell whether another tic follows, so the list is closed
        // exactly once.
        panel.setup += gnuplotString(label) + " " + number(shown) + (tic + step <= widest + 1e-9 ? ", " : ")\n");
      }
    }
    panels.push_back(panel);
  }
  Legend legend;
  legend.others.push_back({{}, "year " + std::to_string(firstYear) + " (left)",
                           "NaN with boxes fs solid 0.85 lc rgb " + gnuplotString(firstColour)});
  legend.others.push_back({{}, "year " + std::to_string(lastYear) + " (right)",
                           "NaN with boxes fs solid 0.85 lc rgb " + gnuplotString(lastColour)});
  // Starts at 1 because the first run is already represented by the two filled boxes.
  for (size_t r = 1; r < runs.size(); ++r) {
    legend.others.push_back({{}, script.runLabels[r],
                             "NaN with boxes fs empty lc rgb " + gnuplotString(runLegendColour) + " lw 2 dt " +
                                 std::to_string(dashTypeOf(r))});
  }
  // The further runs are listed above as outlined boxes, so the usual line samples would repeat
  // them in a form this chart does not use.
  legend.runs = false;
  addChart(script, "populationPyramids",
           runs.size() > 1 ? "Population by age in the first and the last year (further runs: last year, outlined)"
                           : "Population by age in the first and the last year",
           4, 2, 1400, 1500,
           panels, legend);
}

// Unemployment: a heat map of the first run (a row a country, a column a
// year) and the 9-year moving mean of every run.
void addUnemployment(ChartScript& script, const std::vector<RunData>& runs) {
  // The factor 100 turns the rate into a percentage, the unit of both the colour bar and the trend
  // panel.
  std::vector<Series> rates =
      forEachRun(runs, [](const RunData& run) { return seriesOf(run, "prices.txt", "unemploymentRate", 100); });
  Panel map = makePanel(runs.size() > 1 ? "each year, " + script.runLabels[0] : "each year", "");
  std::string cells;
  double highest = 0;
  for (const auto& [year, row] : rates[0]) {
    for (int c = 1; c <= countryCount; ++c) {
      double v = row[static_cast<size_t>(c)];
      cells += std::to_string(year) + " " + std::to_string(c) + " " + (std::isfinite(v) ? number(v) : "NaN") + "\n";
      highest = std::isfinite(v) ? std::fmax(highest, v) : highest;
    }
    // A blank line separates the years' blocks, gnuplot's form for gridded data.
    cells += "\n";
  }
  const std::string mapFile = writeRunData(script, 0, "unemploymentMap", cells);
  // The range runs downwards so that country 1 is the top row. Rows are centred on whole numbers,
  // hence the halves at the ends, and the 7.5 fits seven rows, so it must change along with
  // countryCount.
  map.setup = "set yrange [7.5:0.5]\nset ytics (";
  for (int c = 1; c <= countryCount; ++c) {
    map.setup += gnuplotString(script.countryNames[c]) + " " + std::to_string(c) + (c < countryCount ? ", " : ")\n");
  }
  // The colour bar goes below the legend, about 0.02 of the height an entry.
  size_t entries = static_cast<size_t>(countryCount) + (runs.size() > 1 ? runs.size() : 0);
  // More legend entries push the bar down: ten entries give 0.84 - 0.22 = 0.62, so the bar reaches
  // from 0.42 to 0.62. With few entries it stays at 0.68.
  double barTop = std::fmin(0.68, 0.84 - 0.022 * static_cast<double>(entries));
  // The upper end of the colour range falls back to 1 when no rate is above 0, because a range
  // from 0 to 0 would have no extent.
  map.setup += "unset grid\nset offsets 0, 0, 0, 0\nset colorbox user origin screen 0.85, screen " +
               number(barTop - 0.2) + " size screen 0.02, screen 0.2\nset cblabel '% of the labour force'\nset cbrange [0:" +
               number(highest > 0 ? highest : 1) +
               "]\nset palette defined (0 '#FFFFFF', 1 '#F0E442', 2 '#E69F00', 3 '#D55E00', 4 '#000000')\n"
               "set xrange [0.5:" + std::to_string(rates[0].empty() ? finalYear : rates[0].rbegin()->first) + ".5]\n";
  // Without years the map keeps no lines and becomes a "no data" panel, whose ranges replace those
  // of the setup.
  if (!rates[0].empty()) {
    map.lines.push_back(gnuplotString(mapFile) + " using 1:2:3 with image notitle");
  }
  Legend legend;
  Panel trend = makePanel("9-year moving mean", "% of the labour force");
  std::vector<Series> means;
  for (const Series& series : rates) {
    means.push_back(movingMean(series, 9));
  }
  // Only the trend fills the legend. The map needs no entries, as its rows are named on the axis.
  addCountryLines(script, trend, legend, "unemploymentMean", means, reportLayout::allCountries);
  // The colour bar takes the upper part of the legend column.
  addChart(script, "unemployment", "Unemployment rate by country", 2, 1, 1400, 1100, {map, trend}, legend);
}

// Charts of each further run against the first: ratios in % of the first
// run, unemployment as a difference in percentage points.
void addComparison(ChartScript& script, const std::vector<RunData>& runs) {
  // One panel of the comparison. `difference` selects subtraction of 9-year means, otherwise the
  // panel shows the plain yearly ratio.
  struct Compared {
    std::string_view file;
    std::string_view variable;
    double factor;
    bool difference;
    std::string title;
    std::string ylabel;
  };
  const Compared compared[] = {
      {"gdp.txt", "gdpPerHead", 1, false, "GDP per head", "% of the first run"},
      {"pop_data.txt", "population", 1, false, "population", "% of the first run"},
      {"welfare.txt", "welfare", 1, false, "welfare index", "% of the first run"},
      {"prices.txt", "unemploymentRate", 100, true, "unemployment rate (9-year moving mean)",
       "percentage points minus the first run"},
  };
  Legend legend;
  std::vector<Panel> panels;
  for (const Compared& item : compared) {
    Panel panel = makePanel(item.title, item.ylabel);
    // The base gets the same factor and, for a difference, the same smoothing as the runs set
    // against it, so that equal runs give exactly 0 or 100.
    Series base = seriesOf(runs[0], item.file, item.variable, item.factor);
    if (item.difference) {
      base = movingMean(base, 9);
    }
    std::vector<Series> relative;
    // The first run is the base and gets no line, so relative[0] belongs to run index 1. The
    // offset passed to addCountryLines restores the right index.
    for (size_t r = 1; r < runs.size(); ++r) {
      Series series = seriesOf(runs[r], item.file, item.variable, item.factor);
      relative.push_back(item.difference ? relativeTo(base, movingMean(series, 9), true)
                                         : relativeTo(base, series, false));
    }
    // A horizontal line where a run equals the first one: 0 for a difference, 100 for a ratio. It
    // spans the panel in x (graph) and sits at a data value in y (first).
    panel.setup = std::string("set arrow from graph 0, first ") + (item.difference ? "0" : "100") +
                  " to graph 1, first " + (item.difference ? "0" : "100") + " nohead lc rgb '#404040' lw 1\n";
    addCountryLines(script, panel, legend, "compare_" + std::string(item.variable), relative,
                    reportLayout::allCountries, 1);
    panels.push_back(panel);
  }
  addChart(script, comparisonChart, "Each run against the first (" + script.runLabels[0] + ")", 2, 2, 1500,
           1100, panels, legend);
}

// Each chart is built in a block of its own with a fresh Legend, so that its countries do not leak
// into the next. Within a block the panels share the legend, and addChart comes last because it
// reads what the lines have added.
void buildCharts(ChartScript& script, const std::vector<RunData>& runs) {
  using namespace chartUnits;
  std::span<const int> all = reportLayout::allCountries;
  std::span<const int> origins = reportLayout::migrationOrigins;
  std::span<const int> poor = reportLayout::poorCountries;
  // Fetches one variable for each run, in the order of the runs, as addCountryLines expects.
  auto variable = [&](std::string_view file, std::string_view name, double factor = 1) {
    return forEachRun(runs, [&](const RunData& run) { return seriesOf(run, file, name, factor); });
  };

  {
    Legend legend;
    Panel panel = makePanel("", withUnit("real GDP per head", gdpPerHead, true), true);
    addCountryLines(script, panel, legend, "gdpPerHead", variable("gdp.txt", "gdpPerHead"), all);
    addChart(script, "gdpPerHead", "GDP per head by country", 1, 1, 1280, 800, {panel}, legend);
  }
  {
    Legend legend;
    Panel panel = makePanel("", withUnit("population", population));
    addCountryLines(script, panel, legend, "population", variable("pop_data.txt", "population"), all);
    addChart(script, "population", "Population by country", 1, 1, 1280, 800, {panel}, legend);
  }
  addPyramids(script, runs);
  {
    Legend legend;
    Panel panel = makePanel("", withUnit("world price", price));
    constexpr std::string_view prices[] = {"resourcePrice", "servicePrice", "industryPrice"};
    constexpr std::string_view goods[] = {"resource", "services", "industrial goods"};
    for (size_t g = 0; g < 3; ++g) {
      LineStyle style{goodsColours[g], 1, goodsPoints[g]};
      // The style is copied here while its pattern is still solid. The loop below changes dashType
      // per run for the lines without affecting the legend.
      legend.others.push_back({style, std::string(goods[g]), ""});
      for (size_t r = 0; r < runs.size(); ++r) {
        Series series = seriesOf(runs[r], "sup_dmnd.txt", prices[g]);
        std::string file = dataFileFor(script, r, std::string(prices[g]), series);
        // These prices are world values, so country 0 is tested and column 2, the world's, is
        // plotted.
        if (hasData(series, 0, false)) {
          style.dashType = dashTypeOf(r);
          panel.lines.push_back(plotItem(file, 2, style));
        }
      }
    }
    addChart(script, "worldPrices", "World prices of the three goods", 1, 1, 1280, 800, {panel}, legend);
  }
  addUnemployment(script, runs);
  {
    Legend legend;
    Panel service = makePanel("service capital", withUnit("capital", capital, true), true);
    Panel industry = makePanel("industry capital", withUnit("capital", capital, true), true);
    Panel resource = makePanel("resource capital", withUnit("capital", capital, true), true);
    // data() can serve as a C string because the constant is a literal that ends in a null
    // character.
    Panel human = makePanel("human capital", humanCapital.data());
    addCountryLines(script, service, legend, "serviceCapital", variable("stocks.txt", "service.capital"), all);
    addCountryLines(script, industry, legend, "industryCapital", variable("stocks.txt", "industry.capital"), all);
    addCountryLines(script, resource, legend, "resourceCapital", variable("stocks.txt", "resourceCapital"), all);
    addCountryLines(script, human, legend, "humanCapital", variable("stocks.txt", "service.humanCapital"), all);
    addChart(script, "capitalStocks", "Capital stocks by country (after depreciation, before the year's investment)",
             2, 2, 1500, 1000, {service, industry, resource, human}, legend);
  }
  {
    Legend legend;
    Panel welfareIndex = makePanel("welfare", withUnit("welfare", welfare, true), true);
    Panel pollutionPanel = makePanel("pollution", withUnit("net pollution", pollution, true), true);
    addCountryLines(script, welfareIndex, legend, "welfare", variable("welfare.txt", "welfare"), all);
    addCountryLines(script, pollutionPanel, legend, "pollution", variable("welfare.txt", "welfarePollution"), all);
    addChart(script, "welfarePollution", "Welfare and pollution by country", 2, 1, 1280, 1000,
             {welfareIndex, pollutionPanel}, legend);
  }
  {
    Legend legend;
    Panel rates = makePanel("emigration rate", "% of the ages 20-34 a year");
    Panel emigrants = makePanel("emigrants by country of origin", withUnit("emigrants", migrants));
    Panel arrivals = makePanel("immigrants by destination (a quarter of the emigrants arrive)",
                               withUnit("immigrants", migrants));
    addCountryLines(script, rates, legend, "emigrationRate", forEachRun(runs, emigrationRates), origins);
    addCountryLines(script, emigrants, legend, "emigrants",
                    forEachRun(runs, [](const RunData& run) { return migrationTotals(run, false); }), origins);
    // Arrivals are drawn for the whole list of countries, unlike the two panels above, which cover
    // only the origins of migration.
    addCountryLines(script, arrivals, legend, "immigrants",
                    forEachRun(runs, [](const RunData& run) { return migrationTotals(run, true); }), all);
    addChart(script, "emigration", "Emigration from the middle and poor countries", 3, 1, 1280, 1200,
             {rates, emigrants, arrivals}, legend);
  }
  {
    Legend legend;
    // Reviews are five years apart, so each one gets a symbol. This must precede addCountryLines,
    // which reads the interval.
    legend.pointInterval = 1;
    Panel panel = makePanel("", "total fertility (children per woman)", false, "year of the review");
    addCountryLines(script, panel, legend, "totalFertility", variable("poprates.txt", "totalFertility"), all);
    addChart(script, "totalFertility", "Total fertility at each five-year review", 1, 1, 1280, 800, {panel},
             legend);
  }
  {
    Legend legend;
    Panel service = makePanel("service sector", "foreign-owned (% of the capital)");
    Panel industry = makePanel("industry sector", "foreign-owned (% of the capital)");
    Panel resource = makePanel("resource sector", "foreign-owned (% of the capital)");
    addCountryLines(script, service, legend, "serviceForeignShare", variable("FDI.txt", "service.foreignShare", 100),
                    poor);
    addCountryLines(script, industry, legend, "industryForeignShare",
                    variable("FDI.txt", "industry.foreignShare", 100), poor);
    addCountryLines(script, resource, legend, "resourceForeignShare",
                    variable("FDI.txt", "resourceForeignShare", 100), poor);
    addChart(script, "foreignShares", "Foreign-owned share of capital in the poor countries", 3, 1, 1280, 1200,
             {service, industry, resource}, legend);
  }
  if (runs.size() > 1) {
    addComparison(script, runs);
  }
}

// The run's name for the legend: the directory as given, without trailing
// slashes, as valid UTF-8; a long one keeps its end, which fits the legend
// column.
std::string runLabel(const std::string& directory) {
  // The limit is in bytes and includes the three dots. It applies to the directory alone, as
  // plotRuns appends the status of a stopped run afterwards.
  constexpr size_t longest = 28;
  std::string label = validUtf8(directory);
  // The length test keeps a lone "/" from becoming empty.
  while (label.size() > 1 && label.back() == '/') {
    label.pop_back();
  }
  if (label.size() > longest) {
    // A label of 40 bytes is cut at 15, which keeps the last 25 and gives 28 with the dots.
    size_t cut = label.size() - (longest - 3);
    // Bytes of the form 10xxxxxx continue a character. Moving forward past them drops the split
    // character, so the label may come out shorter than the limit but never longer.
    while (cut < label.size() && (static_cast<unsigned char>(label[cut]) & 0xC0) == 0x80) {
      ++cut;  // not inside a UTF-8 character
    }
    label = "..." + label.substr(cut);
  }
  return label;
}

}  // namespace

// Checks the start and the end of an image, which catches a file that was cut short without
// parsing it. Names with another extension count as incomplete, so a new format in addChart needs
// a case here too.
bool chartIsComplete(const std::string& name, const std::string& content) {
  if (name.ends_with(".png")) {
    static const std::string signature("\x89PNG\r\n\x1a\n", 8);
    // The explicit length is needed because the bytes begin with zeros, at which a plain C string
    // would end.
    static const std::string end("\0\0\0\0IEND\xae\x42\x60\x82", 12);
    return content.starts_with(signature) && content.ends_with(end);
  }
  if (name.ends_with(".svg")) {
    size_t last = content.find_last_not_of(" \t\r\n");
    // Trailing white space after the closing tag is accepted. The test for npos comes first, since
    // an empty or blank file has no last character to cut at.
    return last != std::string::npos && content.compare(0, 5, "<?xml") == 0 &&
           content.substr(0, last + 1).ends_with("</svg>");
  }
  return false;
}

// Draws the charts of the runs and returns the directory they went to, which lies in the first
// run's directory. Until commitFiles the work happens in the staged directory, so an error before
// that point leaves existing charts alone.
fs::path plotRuns(const std::vector<Run>& given) {
  std::vector<RunData> runs;
  for (const Run& run : given) {
    // Stores a reference to the element of `given`, not a copy, which holds because `runs` lives
    // only as long as this call.
    RunData data{runLabel(run.directory.string()), run};
    if (!run.status.complete) {
      data.label += " (" + statusText(run.status) + ")";
    }
    runs.push_back(std::move(data));
  }
  // at() throws for an empty list, before anything has been created on disk.
  fs::path target = given.at(0).directory / "charts";
  StagedDirectory staged = stageDirectory(target);
  try {
    ChartScript script;
    script.directory = staged.temporary;
    for (const RunData& run : runs) {
      script.runLabels.push_back(run.label);
    }
    // The first run's country names serve for all runs, converted to valid UTF-8 since they end up
    // in the script's text.
    for (size_t c = 0; c < script.countryNames.size(); ++c) {
      script.countryNames[c] = validUtf8(runs[0].run.countryNames[c]);
    }
    // With several runs the status is visible in the legend's run labels. A single run has no such
    // entries, so the status goes into the chart titles.
    if (runs.size() == 1 && !runs[0].run.status.complete) {
      script.titleSuffix = " - " + statusText(runs[0].run.status);
    }
    // Must precede buildCharts, which writes its data files there at once while it assembles the
    // script.
    fs::create_directory(staged.temporary / "data");
    buildCharts(script, runs);
    const std::string scriptName = "charts.gp";
    writeDataFile(staged.temporary / scriptName, script.text);
    runGnuplot(staged.temporary, scriptName);
    // The images are checked together before the first is committed, so one truncated file keeps
    // the whole set from replacing the old charts.
    for (const std::string& output : script.outputs) {
      if (!chartIsComplete(output, readRegularFile(staged.temporary / output))) {
        throw std::runtime_error("gnuplot did not finish " + (target / output).string() +
                                 " (is the disk full?); the charts were left as they were");
      }
    }
    // Commits just the images. The data files and the script are not in the list.
    commitFiles(staged, script.outputs);
    // A comparison an earlier plot of several runs drew would pass for one
    // of these runs.
    if (runs.size() == 1) {
      // The non-throwing form of remove is used because the new charts are already in place: a
      // failure to delete an old one does not turn the plot into an error.
      std::error_code ignored;
      for (const char* extension : {".png", ".svg"}) fs::remove(target / (comparisonChart + extension), ignored);
    }
  } catch (...) {
    // Discards the staged directory on any exception and then passes the same exception on to the
    // caller.
    discardDirectory(staged);
    throw;
  }
  return target;
}
