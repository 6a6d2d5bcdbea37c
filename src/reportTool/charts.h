// Charts of one or more runs, drawn by gnuplot into the first run's charts/
// directory as PNG and SVG. Further runs are drawn dashed on the same charts
// and compared with the first run in charts of their own.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "reportTool/runReports.h"

// The charts of every plot, each written as <name>.png and <name>.svg.
inline constexpr std::string_view chartNames[] = {
    "gdpPerHead",    "population",       "populationPyramids", "worldPrices",    "unemployment",
    "capitalStocks", "welfarePollution", "emigration",         "totalFertility", "foreignShares",
};
// Drawn as well when there are two runs or more.
inline constexpr std::string_view comparisonChartNames[] = {"comparison"};

struct PlotResult {
  std::filesystem::path directory;  // the charts directory
  std::vector<RunStatus> statuses;  // of each run, in the order given
  std::vector<std::string> dataProblems;  // of each run, see Run
};

// Reads the reports of every run directory and draws the charts into
// runDirectories[0]/charts; each chart replaces an older one of its name
// only when every chart is complete, and no other file there is touched.
// The directory names, as given, label the runs. Throws ReportFormatError,
// ReportFileError or std::runtime_error.
PlotResult plotRuns(const std::vector<std::string>& runDirectories);

// Whether `content` is a whole chart file of its kind (by the name's
// extension): a PNG ending with its IEND chunk, an SVG ending with its
// closing tag.
bool chartIsComplete(const std::string& name, const std::string& content);
