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

// Draws the charts of the runs into runs[0].directory/charts; each chart
// replaces an older one of its name only when every chart is complete, and
// no other file there is touched. The directory names, as given, label the
// runs. Returns the charts directory. Throws std::runtime_error.
std::filesystem::path plotRuns(const std::vector<Run>& runs);

// Whether `content` is a whole chart file of its kind (by the name's
// extension): a PNG ending with its IEND chunk, an SVG ending with its
// closing tag.
bool chartIsComplete(const std::string& name, const std::string& content);
