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
#include "reportTool/gnuplotRunner.h"
#include "reportTool/reportReader.h"
#include "reportTool/stagedDirectory.h"

namespace fs = std::filesystem;

namespace {

constexpr double missing = std::numeric_limits<double>::quiet_NaN();

// Values of one year (or one x position) by country index, 0 the world.
using Row = std::array<double, countryCount + 1>;
using Series = std::map<int, Row>;

Row missingRow() {
  Row row;
  row.fill(missing);
  return row;
}

struct RunData {
  std::string label;  // the directory as given, for the legend
  std::vector<ReportValues> reports;
};

// One colour per country throughout, element 0 for world values.
constexpr std::string_view countryColours[] = {"#000000", "#1f4e9c", "#56a0d8", "#2e8b3a", "#a4c639",
                                               "#7b4fa0", "#d62728", "#f28e1c"};
constexpr std::string_view goodsColours[] = {"#8c564b", "#e377c2", "#17a2b8"};  // resource, service, industry
constexpr std::string_view runLegendColour = "#404040";

// Solid for the first run, then dashed patterns.
int dashTypeOf(size_t run) { return run == 0 ? 1 : static_cast<int>((run - 1) % 4) + 2; }

const ReportValues& reportOf(const RunData& run, std::string_view fileName) {
  for (const ReportValues& report : run.reports) {
    if (report.layout->fileName == fileName) {
      return report;
    }
  }
  throw std::logic_error("no layout for " + std::string(fileName));
}

Series seriesOf(const RunData& run, std::string_view fileName, std::string_view variable, double factor = 1) {
  Series series;
  for (const ReportValue& value : reportOf(run, fileName).values) {
    if (value.variable == variable) {
      auto [row, added] = series.try_emplace(value.year, missingRow());
      row->second[value.country] = value.value * factor;
    }
  }
  return series;
}

// Emigrants of each origin (summed over destinations) or, with `byDestination`,
// arrivals in each destination (a quarter of what is sent there).
Series migrationTotals(const RunData& run, bool byDestination) {
  Series series;
  constexpr std::string_view prefix = "flowTo.";
  for (const ReportValue& value : reportOf(run, "migrants.txt").values) {
    if (!value.variable.starts_with(prefix)) {
      continue;
    }
    int destination = 0;
    for (int c = 1; c <= countryCount; ++c) {
      if (value.variable.substr(prefix.size()) == reportCountryNames[c]) {
        destination = c;
      }
    }
    auto [row, added] = series.try_emplace(value.year, missingRow());
    double& total = row->second[byDestination ? destination : value.country];
    total = (std::isnan(total) ? 0 : total) + (byDestination ? 0.25 * value.value : value.value);
  }
  return series;
}

// The rate actually applied: the written rate is before the floor at 0.
Series emigrationRates(const RunData& run) {
  Series series = seriesOf(run, "migrants.txt", "unflooredEmigrationRate", 100);
  for (auto& [year, row] : series) {
    for (double& rate : row) {
      if (rate < 0) {
        rate = 0;
      }
    }
  }
  return series;
}

// Shares (%) of the four age groups in the population of the first or the
// last year; x positions 0..3.
Series ageShares(const RunData& run, bool lastYear, int& year) {
  Series population = seriesOf(run, "pop_data.txt", "population");
  Series ages;
  if (population.empty()) {
    year = 0;
    return ages;
  }
  year = lastYear ? population.rbegin()->first : population.begin()->first;
  const Row& total = population.at(year);
  constexpr std::string_view groups[] = {"pop0to5", "pop6to17", "pop18to64", "pop65plus"};
  for (int g = 0; g < 4; ++g) {
    Row shares = seriesOf(run, "pop_data.txt", groups[g]).at(year);
    for (int c = 1; c <= countryCount; ++c) {
      shares[c] = shares[c] / total[c] * 100;
    }
    ages[g] = shares;
  }
  return ages;
}

// Whether the country's (0: the world's) values can be drawn at all.
bool hasData(const Series& series, int country, bool logScale) {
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
  fs::path directory;
  std::string text;
  std::vector<std::string> outputs;
  std::string titleSuffix;              // names the run when there is only one
  std::vector<std::string> runLabels;
};

// Writes the series as a data file: column 1 the year (or x position),
// column 2 the world value, column 2 + c country c; returns its name.
std::string dataFileFor(ChartScript& script, size_t run, const std::string& stem, const Series& series) {
  std::string name = "data/r" + std::to_string(run + 1) + "_" + stem + ".dat";
  fs::path file = script.directory / name;
  std::ofstream out(file, std::ios::binary);
  out << "# x world";
  for (int c = 1; c <= countryCount; ++c) {
    out << ' ' << reportCountryNames[c];
  }
  out << '\n';
  for (const auto& [x, row] : series) {
    out << x;
    for (double v : row) {
      char buffer[32];
      if (std::isnan(v)) {
        std::snprintf(buffer, sizeof buffer, " NaN");
      } else {
        std::snprintf(buffer, sizeof buffer, " %.12g", v);
      }
      out << buffer;
    }
    out << '\n';
  }
  out.close();
  if (!out) {
    throw std::runtime_error("cannot write " + file.string() + ": " + std::strerror(errno));
  }
  return name;
}

struct Panel {
  std::string title;
  std::string xlabel;
  std::string ylabel;
  bool logScale = false;
  bool categories = false;         // the four age groups on the x axis
  std::vector<std::string> lines;  // plot items, without legend titles
};

Panel makePanel(std::string title, std::string ylabel, bool logScale = false, std::string xlabel = "year") {
  Panel panel;
  panel.title = std::move(title);
  panel.xlabel = std::move(xlabel);
  panel.ylabel = std::move(ylabel);
  panel.logScale = logScale;
  return panel;
}

// The legend of a chart: one entry per country (or good) drawn in any of
// its panels, in country order, then the runs when there are several.
struct Legend {
  std::array<bool, countryCount + 1> countries{};
  std::vector<std::pair<std::string_view, std::string>> others;  // colour, title
  bool points = false;
};

struct LineStyle {
  std::string_view colour;
  int dashType = 1;
  bool points = false;
};

std::string styleText(const LineStyle& style) {
  return std::string(style.points ? "with linespoints pt 7 ps 0.9" : "with lines") + " lw 2 lc rgb " +
         gnuplotString(style.colour) + " dt " + std::to_string(style.dashType);
}

std::string plotItem(const std::string& file, int column, const LineStyle& style) {
  return gnuplotString(file) + " using 1:" + std::to_string(column) + " " + styleText(style) + " notitle";
}

std::string legendItem(const LineStyle& style, const std::string& title) {
  return "NaN " + styleText(style) + " title " + gnuplotString(title) + " noenhanced";
}

// Lines of `countries` for each run's series.
void addCountryLines(ChartScript& script, Panel& panel, Legend& legend, const std::string& stem,
                     const std::vector<Series>& perRun, std::span<const int> countries) {
  std::vector<std::string> files;
  for (size_t r = 0; r < perRun.size(); ++r) {
    files.push_back(dataFileFor(script, r, stem, perRun[r]));
  }
  for (int c : countries) {
    for (size_t r = 0; r < perRun.size(); ++r) {
      if (!hasData(perRun[r], c, panel.logScale)) {
        continue;
      }
      panel.lines.push_back(plotItem(files[r], c + 2, LineStyle{countryColours[c], dashTypeOf(r), legend.points}));
      legend.countries[static_cast<size_t>(c)] = true;
    }
  }
}

std::vector<std::string> legendItems(const Legend& legend, const std::vector<std::string>& runLabels) {
  std::vector<std::string> items;
  for (int c = 1; c <= countryCount; ++c) {
    if (legend.countries[static_cast<size_t>(c)]) {
      items.push_back(legendItem(LineStyle{countryColours[c], 1, legend.points}, std::string(reportCountryNames[c])));
    }
  }
  for (const auto& [colour, title] : legend.others) {
    items.push_back(legendItem(LineStyle{colour, 1, legend.points}, title));
  }
  if (runLabels.size() > 1) {
    for (size_t r = 0; r < runLabels.size(); ++r) {
      items.push_back(legendItem(LineStyle{runLegendColour, dashTypeOf(r), false}, runLabels[r]));
    }
  }
  return items;
}

constexpr std::string_view keyPlacement =
    "set key at screen 0.845, screen 0.88 left top vertical Left reverse samplen 3 spacing 1.3\n";

void emitPanel(std::string& text, const Panel& panel, const std::string& title,
               const std::vector<std::string>& legend) {
  text += "set title " + gnuplotString(title) + "\n";
  text += "set xlabel " + gnuplotString(panel.xlabel) + "\n";
  text += "set ylabel " + gnuplotString(panel.ylabel) + "\n";
  text += "set grid\n";
  text += panel.logScale ? "set logscale y\n" : "unset logscale y\n";
  if (panel.categories) {
    text += "set xrange [-0.3:3.3]\nset xtics ('0-5' 0, '6-17' 1, '18-64' 2, '65+' 3)\n";
  } else {
    text += "set autoscale x\nset autoscale xfix\nset xtics autofreq\n";
  }
  // Room above the highest value, which would otherwise lie on the border.
  text += panel.logScale ? "set autoscale y\nset offsets 0, 0, 0, 0\n"
                         : "set autoscale y\nset offsets 0, 0, graph 0.05, 0\n";
  text += legend.empty() ? "unset key\n" : std::string(keyPlacement);
  std::vector<std::string> items = panel.lines;
  if (items.empty()) {
    text += "set yrange [0:1]\nunset logscale y\nset label 1 'no data' at graph 0.5, graph 0.5 center\n";
    if (!panel.categories) {
      text += "set xrange [1:102]\n";
    }
    items.push_back("NaN notitle");
  }
  items.insert(items.end(), legend.begin(), legend.end());
  text += "plot ";
  for (size_t i = 0; i < items.size(); ++i) {
    text += (i == 0 ? "" : ", \\\n     ") + items[i];
  }
  text += "\nunset label 1\n";
}

void addChart(ChartScript& script, const std::string& name, const std::string& title, int rows, int columns,
              int width, int height, const std::vector<Panel>& panels, const Legend& legend) {
  std::string chartTitle = title + script.titleSuffix;
  std::vector<std::string> legendText = legendItems(legend, script.runLabels);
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
    std::snprintf(definition, sizeof definition, terminal.definition, width, height);
    std::string output = name + terminal.extension;
    script.outputs.push_back(output);
    std::string& text = script.text;
    text += "reset\nset terminal " + std::string(definition) + "\n";
    text += "set output " + gnuplotString(output) + "\n";
    if (panels.size() == 1) {
      text += "set lmargin at screen 0.09\nset rmargin at screen 0.82\n"
              "set bmargin at screen 0.1\nset tmargin at screen 0.9\n";
      emitPanel(text, panels[0], chartTitle, legendText);
    } else {
      text += "set multiplot layout " + std::to_string(rows) + "," + std::to_string(columns) +
              " margins 0.09,0.82,0.08,0.9 spacing 0.08,0.1 title " + gnuplotString(chartTitle) + "\n";
      for (const Panel& panel : panels) {
        emitPanel(text, panel, panel.title, {});
      }
      // The legend gets a plot of its own in the right-hand column, as tall
      // as the chart: a panel would limit it to the panel's height.
      text += "unset title\nunset xlabel\nunset ylabel\nunset border\nunset xtics\nunset ytics\n"
              "unset grid\nunset logscale y\nset offsets 0, 0, 0, 0\n"
              "set lmargin at screen 0.83\nset rmargin at screen 0.99\n"
              "set bmargin at screen 0.08\nset tmargin at screen 0.9\n"
              "set xrange [0:1]\nset yrange [0:1]\n" +
              std::string(keyPlacement) + "plot NaN notitle";
      for (const std::string& item : legendText) {
        text += ", \\\n     " + item;
      }
      text += "\nunset multiplot\n";
    }
    text += "set output\n";
  }
}

std::vector<Series> forEachRun(const std::vector<RunData>& runs, auto series) {
  std::vector<Series> result;
  for (const RunData& run : runs) {
    result.push_back(series(run));
  }
  return result;
}

void buildCharts(ChartScript& script, const std::vector<RunData>& runs) {
  std::span<const int> all = reportLayout::allCountries;
  std::span<const int> origins = reportLayout::migrationOrigins;
  std::span<const int> poor = reportLayout::poorCountries;
  auto variable = [&](std::string_view file, std::string_view name, double factor = 1) {
    return forEachRun(runs, [&](const RunData& run) { return seriesOf(run, file, name, factor); });
  };

  {
    Legend legend;
    Panel panel = makePanel("", "real GDP per head (output at base prices per person, log scale)", true);
    addCountryLines(script, panel, legend, "gdpPerHead", variable("gdp.txt", "gdpPerHead"), all);
    addChart(script, "gdpPerHead", "GDP per head by country", 1, 1, 1280, 800, {panel}, legend);
  }
  {
    Legend legend;
    Panel panel = makePanel("", "population (persons, in the units of inpop.txt)");
    addCountryLines(script, panel, legend, "population", variable("pop_data.txt", "population"), all);
    addChart(script, "population", "Population by country", 1, 1, 1280, 800, {panel}, legend);
  }
  {
    int firstYear = 0;
    int lastYear = 0;
    std::vector<Series> first;
    std::vector<Series> last;
    for (size_t r = 0; r < runs.size(); ++r) {
      int year = 0;
      first.push_back(ageShares(runs[r], false, year));
      if (r == 0) {
        firstYear = year;
      }
      last.push_back(ageShares(runs[r], true, year));
      if (r == 0) {
        lastYear = year;
      }
    }
    Legend legend;
    legend.points = true;
    Panel early = makePanel("first year (year " + std::to_string(firstYear) + ")",
                            "share of the country's population (%)", false, "age group (years)");
    early.categories = true;
    Panel late = early;
    late.title = "last year (year " + std::to_string(lastYear) + ")";
    addCountryLines(script, early, legend, "ageFirst", first, all);
    addCountryLines(script, late, legend, "ageLast", last, all);
    addChart(script, "ageStructure", "Age structure of the population in the first and the last year", 1, 2,
             1500, 800, {early, late}, legend);
  }
  {
    Legend legend;
    Panel panel = makePanel("", "world price (per unit of the good)");
    constexpr std::string_view prices[] = {"resourcePrice", "servicePrice", "industryPrice"};
    constexpr std::string_view goods[] = {"resource", "service", "industry"};
    for (size_t g = 0; g < 3; ++g) {
      legend.others.emplace_back(goodsColours[g], std::string(goods[g]));
      for (size_t r = 0; r < runs.size(); ++r) {
        Series series = seriesOf(runs[r], "sup_dmnd.txt", prices[g]);
        std::string file = dataFileFor(script, r, std::string(prices[g]), series);
        if (hasData(series, 0, false)) {
          panel.lines.push_back(plotItem(file, 2, LineStyle{goodsColours[g], dashTypeOf(r)}));
        }
      }
    }
    addChart(script, "worldPrices", "World prices of the three goods", 1, 1, 1280, 800, {panel}, legend);
  }
  {
    // The rate jumps from year to year; seven lines on one panel would hide
    // each other, so each country gets its own panel.
    Legend legend;
    std::vector<Series> rates = variable("prices.txt", "unemploymentRate", 100);
    std::vector<Panel> panels;
    for (int c : all) {
      Panel panel = makePanel(std::string(reportCountryNames[c]), "% of the labour force");
      addCountryLines(script, panel, legend, "unemployment_" + std::string(reportCountryNames[c]), rates,
                      std::span<const int>(&reportLayout::allCountries[c - 1], 1));
      panels.push_back(panel);
    }
    addChart(script, "unemployment", "Unemployment rate by country", 4, 2, 1500, 1300, panels, legend);
  }
  {
    Legend legend;
    Panel service = makePanel("service capital", "units of capital (log scale)", true);
    Panel industry = makePanel("industry capital", "units of capital (log scale)", true);
    Panel resource = makePanel("resource capital", "units of capital (log scale)", true);
    Panel human = makePanel("human capital per worker", "efficiency units per worker");
    addCountryLines(script, service, legend, "serviceCapital", variable("stocks.txt", "service.capital"), all);
    addCountryLines(script, industry, legend, "industryCapital", variable("stocks.txt", "industry.capital"), all);
    addCountryLines(script, resource, legend, "resourceCapital", variable("stocks.txt", "resourceCapital"), all);
    addCountryLines(script, human, legend, "humanCapital", variable("stocks.txt", "service.humanCapital"), all);
    addChart(script, "capitalStocks", "Capital stocks by country (after depreciation, before the year's investment)",
             2, 2, 1500, 1000, {service, industry, resource, human}, legend);
  }
  {
    Legend legend;
    Panel welfare = makePanel("welfare index", "welfare index (log scale)", true);
    Panel pollution = makePanel("pollution", "net pollution (pollution units, log scale)", true);
    addCountryLines(script, welfare, legend, "welfare", variable("welfare.txt", "welfare"), all);
    addCountryLines(script, pollution, legend, "pollution", variable("welfare.txt", "welfarePollution"), all);
    addChart(script, "welfarePollution", "Welfare and pollution by country", 2, 1, 1280, 1000, {welfare, pollution},
             legend);
  }
  {
    Legend legend;
    Panel rates = makePanel("emigration rate", "emigrants (% of the ages 20-34 a year)");
    Panel emigrants = makePanel("emigrants by country of origin", "persons a year");
    Panel arrivals = makePanel("immigrants by destination (a quarter of the emigrants arrive)", "persons a year");
    addCountryLines(script, rates, legend, "emigrationRate", forEachRun(runs, emigrationRates), origins);
    addCountryLines(script, emigrants, legend, "emigrants",
                    forEachRun(runs, [](const RunData& run) { return migrationTotals(run, false); }), origins);
    addCountryLines(script, arrivals, legend, "immigrants",
                    forEachRun(runs, [](const RunData& run) { return migrationTotals(run, true); }), all);
    addChart(script, "emigration", "Emigration from the middle and poor countries", 3, 1, 1280, 1200,
             {rates, emigrants, arrivals}, legend);
  }
  {
    Legend legend;
    legend.points = true;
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
}

// The run's name for the legend: the directory as given, without trailing
// slashes; a long one keeps its end, which fits the legend column.
std::string runLabel(const std::string& directory) {
  constexpr size_t longest = 28;
  std::string label = directory;
  while (label.size() > 1 && label.back() == '/') {
    label.pop_back();
  }
  if (label.size() > longest) {
    size_t cut = label.size() - (longest - 3);
    while (cut < label.size() && (static_cast<unsigned char>(label[cut]) & 0xC0) == 0x80) {
      ++cut;  // not inside a UTF-8 character
    }
    label = "..." + label.substr(cut);
  }
  return label;
}

}  // namespace

fs::path plotRuns(const std::vector<std::string>& runDirectories) {
  std::vector<RunData> runs;
  for (const std::string& directory : runDirectories) {
    runs.push_back({runLabel(directory), readRunReports(directory)});
  }
  fs::path target = fs::path(runDirectories.at(0)) / "charts";
  StagedDirectory staged = stageDirectory(target);
  try {
    ChartScript script;
    script.directory = staged.temporary;
    for (const RunData& run : runs) {
      script.runLabels.push_back(run.label);
    }
    if (runs.size() == 1) {
      script.titleSuffix = " - run " + runs[0].label;
    }
    fs::create_directory(staged.temporary / "data");
    buildCharts(script, runs);
    const std::string scriptName = "charts.gp";
    {
      std::ofstream out(staged.temporary / scriptName, std::ios::binary);
      out << script.text;
      out.close();
      if (!out) {
        throw std::runtime_error("cannot write the gnuplot script in " + staged.temporary.string());
      }
    }
    runGnuplot(staged.temporary, scriptName);
    for (const std::string& output : script.outputs) {
      std::error_code error;
      if (fs::file_size(staged.temporary / output, error) == 0 || error) {
        throw std::runtime_error("gnuplot did not draw " + output);
      }
    }
    fs::remove_all(staged.temporary / "data");
    fs::remove(staged.temporary / scriptName);
    commitDirectory(staged);
  } catch (...) {
    discardDirectory(staged);
    throw;
  }
  return target;
}
