// worldsim-report: turns the reports of a run directory into tidy CSV files,
// charts or a short summary.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "reportTool/charts.h"
#include "reportTool/commandWords.h"
#include "reportTool/csvExport.h"
#include "reportTool/runSummary.h"
#include "reports/standardStreams.h"

namespace {

// Failures of the work itself and mistakes on the command line get different codes, so that a
// calling script can tell them apart.
constexpr int failureExit = 1;
constexpr int usageExit = 2;

const char* const description =
    "worldsim-report csv RUN_DIR\n"
    "worldsim-report plot RUN_DIR [RUN_DIR ...]\n"
    "worldsim-report summary RUN_DIR\n"
    "\n"
    "csv      reads the twelve reports of RUN_DIR and writes RUN_DIR/csv/<report>.csv\n"
    "         (columns year,country,variable,value,status) and RUN_DIR/csv/all.csv,\n"
    "         at full precision when RUN_DIR holds the data.csv of worldsim --data.\n"
    "plot     draws charts of the runs with gnuplot into the first RUN_DIR's\n"
    "         charts/ directory as PNG and SVG; further runs are drawn dashed on\n"
    "         the same charts and compared with the first in charts of their own.\n"
    "summary  prints the years run and each country's GDP per head and\n"
    "         population in the years 1, 50 and 102.\n"
    "\n"
    "Only the files the tool writes are replaced; other files in csv/ and charts/\n"
    "stay. A run that stopped early is named on standard error and marked in\n"
    "the output. Exit status: 0 done, 1 failed (the message says why), 2 usage.\n";

// The exit code of --help or --version once their text (written by the
// option parser) has reached standard output, else a failure.
int helpWritten(int code) {
  // The parser writes through std::cout and the check below also covers stdio, so both layers are
  // flushed; a closed pipe or full disk then gives a failure code instead of the parser's success.
  std::cout.flush();
  if (std::cout && std::fflush(stdout) == 0) return code;
  std::fprintf(stderr, "worldsim-report: cannot write to standard output\n");
  return failureExit;
}

// Writes `text` to standard output and checks that it arrived.
bool printChecked(const std::string& text) {
  // fputs may only fill the buffer, so the flush is what shows whether the text could be written.
  return std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0;
}

void warnIfDataUnused(const std::string& problem) {
  if (!problem.empty()) {
    std::fprintf(stderr, "worldsim-report: warning: %s\n", problem.c_str());
  }
}

// Prints nothing for a complete run. Otherwise the problems are joined with commas: a run in "out"
// that ended in year 37 with problems a and b gives "the run in out stopped in year 37 (a, b)".
void warnIfStopped(const std::string& directory, const RunStatus& status) {
  if (!status.complete) {
    std::string problems;
    for (const std::string& problem : status.problems) {
      problems += (problems.empty() ? "" : ", ") + problem;
    }
    std::fprintf(stderr, "worldsim-report: warning: the run in %s %s (%s)\n", directory.c_str(),
                 statusText(status).c_str(), problems.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  holdStandardStreams();  // before any file of the tool is opened
  CLI::App app(description, "worldsim-report");
  app.set_version_flag("--version", "worldsim-report " WORLDSIM_VERSION);
  app.require_subcommand(1);
  // The options below store their results in these variables, which therefore have to outlive the
  // parse.
  std::string csvRun;
  std::string summaryRun;
  std::vector<std::string> plotRunsGiven;
  CLI::App* csv = app.add_subcommand("csv", "write the reports as tidy CSV files");
  csv->add_option("RUN_DIR", csvRun, "the run directory")->required();
  CLI::App* plot = app.add_subcommand("plot", "draw charts of one or more runs");
  // A required vector option takes one or more directories and keeps their order, which matters
  // because the first is the base of the comparison.
  plot->add_option("RUN_DIR", plotRunsGiven, "the run directories, the first one the base")->required();
  CLI::App* summary = app.add_subcommand("summary", "print a short summary of a run");
  summary->add_option("RUN_DIR", summaryRun, "the run directory")->required();
  // Comes after the subcommands are registered, since the message is built from the app's own
  // list, and before the parse, whose error would otherwise be shown first.
  if (const std::string unknown = unknownCommand(app, argc, argv); !unknown.empty()) {
    std::fprintf(stderr, "worldsim-report: %s (see worldsim-report --help)\n", unknown.c_str());
    return usageExit;
  }
  try {
    // The handlers go from special to general: the help and version requests are themselves
    // derived from ParseError, so catching that first would turn them into usage errors.
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& help) {
    return helpWritten(app.exit(help));
  } catch (const CLI::CallForVersion& version) {
    return helpWritten(app.exit(version));
  } catch (const CLI::ParseError& error) {
    std::fprintf(stderr, "worldsim-report: %s (see worldsim-report --help)\n", error.what());
    return usageExit;
  }
  try {
    std::string message;
    // A subcommand converts to true when it was given on the command line. Exactly one is
    // required, so the last branch can only be summary.
    if (*csv) {
      Run run = readRun(csvRun);
      // The warnings follow the export, so a run whose export throws prints just the error.
      size_t rows = exportRunCsv(run);
      warnIfStopped(csvRun, run.status);
      warnIfDataUnused(run.dataProblem);
      message = "wrote " + std::to_string(rows) + " rows into " + (std::filesystem::path(csvRun) / "csv").string() +
                (run.fullPrecision ? " (full precision from data.csv)\n" : "\n");
    } else if (*plot) {
      std::vector<Run> runs;
      // All runs are read before any drawing starts; one unreadable directory ends the command
      // with no chart touched.
      for (const std::string& directory : plotRunsGiven) {
        runs.push_back(readRun(directory));
      }
      std::filesystem::path charts = plotRuns(runs);
      // Runs and given names share their index, so each warning names the directory as it was
      // typed.
      for (size_t r = 0; r < runs.size(); ++r) {
        warnIfStopped(plotRunsGiven[r], runs[r].status);
        warnIfDataUnused(runs[r].dataProblem);
      }
      message = "wrote the charts into " + charts.string() + "\n";
    } else {
      Run run = readRun(summaryRun);
      warnIfDataUnused(run.dataProblem);
      message = runSummary(run);
    }
    // The result message is printed last. When it cannot be written the exit code is 1, even
    // though the CSV files or charts are already in place.
    if (!printChecked(message)) {
      std::fprintf(stderr, "worldsim-report: cannot write to standard output\n");
      return failureExit;
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "worldsim-report: %s\n", error.what());
    return failureExit;
  }
  return 0;
}
