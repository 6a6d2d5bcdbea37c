// worldsim-report: turns the reports of a run directory into tidy CSV files
// or charts.
//
//   worldsim-report csv RUN_DIR
//   worldsim-report plot RUN_DIR [RUN_DIR ...]
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "reportTool/charts.h"
#include "reportTool/csvExport.h"

namespace {

constexpr int usageExit = 2;

void printUsage(std::FILE* to) {
  std::fputs(
      "usage: worldsim-report csv RUN_DIR\n"
      "       worldsim-report plot RUN_DIR [RUN_DIR ...]\n"
      "\n"
      "csv   reads the twelve reports of RUN_DIR and writes RUN_DIR/csv/<report>.csv\n"
      "      (columns year,country,variable,value) and RUN_DIR/csv/all.csv.\n"
      "plot  draws charts of the runs with gnuplot into the first RUN_DIR's charts/\n"
      "      directory as PNG and SVG; further runs are drawn dashed on the same\n"
      "      charts for comparison.\n",
      to);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
    printUsage(stdout);
    return 0;
  }
  bool csv = arguments.size() == 2 && arguments[0] == "csv";
  bool plot = arguments.size() >= 2 && arguments[0] == "plot";
  if (!csv && !plot) {
    printUsage(stderr);
    return usageExit;
  }
  try {
    if (csv) {
      std::filesystem::path run = arguments[1];
      size_t rows = exportRunCsv(run);
      std::printf("wrote %zu rows into %s\n", rows, (run / "csv").string().c_str());
    } else {
      std::vector<std::string> runs(arguments.begin() + 1, arguments.end());
      std::filesystem::path charts = plotRuns(runs);
      std::printf("wrote the charts into %s\n", charts.string().c_str());
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "worldsim-report: %s\n", error.what());
    return 1;
  }
  return 0;
}
