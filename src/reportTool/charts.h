// Charts of one or more runs, drawn by gnuplot into the first run's charts/
// directory as PNG and SVG. Further runs are drawn dashed on the same charts.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The charts, each written as <name>.png and <name>.svg.
inline constexpr std::string_view chartNames[] = {
    "gdpPerHead",   "population",    "ageStructure",     "worldPrices", "unemployment",
    "capitalStocks", "welfarePollution", "emigration", "totalFertility", "foreignShares",
};

// Reads the reports of every run directory and draws the charts into
// runDirectories[0]/charts, replacing an earlier charts directory only when
// every chart is complete. The directory names, as given, label the runs.
// Returns the charts directory. Throws ReportFormatError, ReportFileError
// or std::runtime_error.
std::filesystem::path plotRuns(const std::vector<std::string>& runDirectories);
