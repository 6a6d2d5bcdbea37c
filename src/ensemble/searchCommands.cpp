#include "ensemble/searchCommands.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "data/csvText.h"
#include "designs/design.h"
#include "ensemble/analyse.h"
#include "ensemble/commands.h"
#include "scenario/printableText.h"
#include "search/calibration.h"
#include "search/search.h"
#include "search/searchDesign.h"

namespace fs = std::filesystem;

namespace {

struct CommonOptions {
  fs::path design, outDir;
  int jobs = 0;
  bool resume = false;
  double timeLimit = -1;
  bool quiet = false;
};

void addCommonOptions(CLI::App& command, CommonOptions& options, const char* what) {
  command.add_option("DESIGN", options.design, std::string(what) + " design file (TOML)")->required();
  command.add_option("OUTDIR", options.outDir, "output directory, created")->required();
  command.add_option("-j,--jobs", options.jobs, "runs at a time (default: one per core)")->check(CLI::NonNegativeNumber);
  command.add_flag("--resume", options.resume, "continue an interrupted one of the same design in OUTDIR");
  command.add_option("--time-limit", options.timeLimit, "seconds a run may take before it is stopped (default: the design's, else 60)")
      ->check(CLI::PositiveNumber);
  command.add_flag("-q,--quiet", options.quiet, "no progress output");
}

// The design, or the exit code of a bad one (its message said).
std::unique_ptr<SearchDesign> designOrMessage(const CommonOptions& options, SearchUse use) {
  try {
    auto design = std::make_unique<SearchDesign>(readSearchDesign(options.design, use));
    checkRunnable(runDesignOf(*design));
    return design;
  } catch (const DesignError& error) {
    std::fprintf(stderr, "worldsim-ensemble: %s\n", printableText(error.what()).c_str());
    return nullptr;
  }
}

}  // namespace

std::function<int()> addSearchCommand(CLI::App& command) {
  auto options = std::make_shared<CommonOptions>();
  auto noCharts = std::make_shared<bool>(false);
  addCommonOptions(command, *options, "search");
  command.add_flag("--no-charts", *noCharts, "no charts (gnuplot) in OUTDIR/charts");
  return [options, noCharts]() {
    const std::unique_ptr<SearchDesign> design = designOrMessage(*options, SearchUse::search);
    if (!design) return usageExit;
    SearchOptions settings;
    settings.jobs = options->jobs > 0 ? options->jobs : usableCores();
    settings.resume = options->resume;
    settings.timeLimit = options->timeLimit;
    settings.progress = !options->quiet && isatty(STDERR_FILENO) != 0;
    settings.charts = !*noCharts;
    const SearchResult result = runSearch(*design, options->outDir, settings);
    if (result.interrupted) {
      std::fprintf(stderr, "worldsim-ensemble: interrupted after %d generations; the runs made are kept, continue with --resume\n",
                   result.generations);
      return searchInterruptedExit;
    }
    if (!options->quiet)
      std::fprintf(stderr, "worldsim-ensemble: %d generations, %lld policies, %lld runs in %.1f s; %zu non-dominated, see %s\n",
                   result.generations, result.evaluations, result.runs, result.seconds, result.front,
                   (options->outDir / searchFiles::summary).c_str());
    return 0;
  };
}

std::function<int()> addCalibrateCommand(CLI::App& command) {
  auto options = std::make_shared<CommonOptions>();
  auto noCharts = std::make_shared<bool>(false);
  addCommonOptions(command, *options, "calibration");
  command.add_flag("--no-charts", *noCharts, "no chart (gnuplot) in OUTDIR/charts");
  return [options, noCharts]() {
    const std::unique_ptr<SearchDesign> design = designOrMessage(*options, SearchUse::calibration);
    if (!design) return usageExit;
    CalibrationOptions settings;
    settings.jobs = options->jobs > 0 ? options->jobs : usableCores();
    settings.resume = options->resume;
    settings.timeLimit = options->timeLimit;
    settings.progress = !options->quiet && isatty(STDERR_FILENO) != 0;
    settings.charts = !*noCharts;
    const CalibrationResult result = runCalibration(*design, options->outDir, settings);
    if (result.interrupted) {
      std::fprintf(stderr, "worldsim-ensemble: interrupted; the runs made are kept, continue with --resume\n");
      return searchInterruptedExit;
    }
    if (!options->quiet)
      std::fprintf(stderr, "worldsim-ensemble: %d restarts, %lld runs in %.1f s; least distance %s, see %s\n", result.restarts,
                   result.runs, result.seconds, shortestReal(result.distance).c_str(),
                   (options->outDir / calibrationFiles::summary).c_str());
    return 0;
  };
}
