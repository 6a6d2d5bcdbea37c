/*
 * Declares the search and calibrate subcommands and runs them. Both go the same way:
 * addCommonOptions binds the options, and the returned function reads and checks the design, then
 * either hands over to submitJob for a Slurm job or runs here with the settings from settingsOf.
 * What it returns is the exit code, and exceptions other than DesignError are left to the caller.
 * positiveSeconds also serves the run command.
 */
#include "ensemble/searchCommands.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "data/csvText.h"
#include "designs/design.h"
#include "ensemble/analyse.h"
#include "ensemble/commands.h"
#include "scenario/printableText.h"
#include "running/fileText.h"
#include "search/calibration.h"
#include "search/outputDirectory.h"
#include "search/search.h"
#include "search/searchDesign.h"
#include "search/searchJob.h"

namespace fs = std::filesystem;

namespace {

// jobs 0 means one run per usable core, and timeLimit -1 means not given; positiveSeconds refuses
// such a value from the user, so the two cannot be mixed up.
struct CommonOptions {
  fs::path design, outDir;
  int jobs = 0;
  bool resume = false;
  double timeLimit = -1;
  bool quiet = false;
  bool noCharts = false;
  // As one Slurm job:
  bool slurm = false, noSubmit = false, wait = false;
  SearchJob job;
  fs::path setup;
};

// This program, as the job calls it.
fs::path thisProgram() {
  std::error_code error;
  // The link holds an absolute path, so the job does not depend on the directory it starts in to
  // find the program.
  return fs::read_symlink("/proc/self/exe", error);
}

void addCommonOptions(CLI::App& command, CommonOptions& options, const char* what) {
  command.add_option("DESIGN", options.design, std::string(what) + " design file (TOML)")->required();
  command.add_option("OUTDIR", options.outDir, "output directory, created")->required();
  command.add_option("-j,--jobs", options.jobs, "runs at a time (default: one per core)")->check(CLI::NonNegativeNumber);
  command.add_flag("--resume", options.resume, "continue an interrupted one of the same design in OUTDIR");
  command.add_option("--time-limit", options.timeLimit, "seconds a run may take before it is stopped (default: the design's, else 60)")
      ->check(positiveSeconds());
  command.add_flag("-q,--quiet", options.quiet, "no progress output");
  command.add_flag("--no-charts", options.noCharts, "no charts (gnuplot) in OUTDIR/charts");
  CLI::Option* slurm = command.add_flag("--slurm", options.slurm, "submit it as one Slurm job on one node (OUTDIR on a shared file system)");
  // Makes an option an error without --slurm, where it would have no effect.
  const auto needsSlurm = [slurm](CLI::Option* option) { option->needs(slurm); };
  // These two values stay when their options are not given; the help texts repeat them and must
  // change with them.
  options.job.cpus = 8;
  options.job.time = "1-00:00:00";
  needsSlurm(command.add_option("--cpus-per-task", options.job.cpus, "cores of the job (default 8)")->check(CLI::PositiveNumber));
  needsSlurm(command.add_option("--partition", options.job.partition, "partition (default: the cluster's)"));
  needsSlurm(command.add_option("--time", options.job.time, "time limit of the job, as sbatch takes it (default 1-00:00:00)"));
  needsSlurm(command.add_option("--sbatch", options.job.sbatchOptions, "further sbatch option, as an #SBATCH line (repeatable)"));
  needsSlurm(command.add_option("--setup", options.setup, "file of shell lines the job runs first (module load ...)")
                 ->check(CLI::ExistingFile)
                 ->type_name("FILE"));
  needsSlurm(command.add_flag("--no-submit", options.noSubmit, "write the job script only"));
  needsSlurm(command.add_flag("--wait", options.wait, "wait for the job to end")->excludes("--no-submit"));
}

// Writes OUTDIR/slurm/job.sh and submits it.
int submitJob(CommonOptions& options, const char* command) {
  SearchJob& job = options.job;
  job.command = command;
  job.ensembleProgram = thisProgram();
  // Relative paths would be read from the job's working directory, which need not be this one.
  job.design = fs::absolute(options.design);
  job.outDir = fs::absolute(options.outDir);
  // The text itself is stored, so later edits to the file do not reach this job.
  if (!options.setup.empty()) job.setup = readWholeFile(options.setup);
  { const OutputDirectory directory(job.design, job.outDir, options.resume); }
  // The OutputDirectory above has already been destroyed, so this process does not hold the object
  // while the job is submitted or waited for. An existing slurm directory, as on a resume, is no
  // error.
  fs::create_directories(job.outDir / "slurm");
  const fs::path script = job.outDir / "slurm" / "job.sh";
  replaceWholeFile(script, searchJobScript(job));
  fs::permissions(script, fs::perms::owner_exec | fs::perms::group_exec, fs::perm_options::add);
  if (options.noSubmit) {
    std::printf("wrote %s: the %s on %d cores; submit it with: sbatch %s\n", script.c_str(), command, job.cpus, script.c_str());
    return 0;
  }
  const auto [id, status] = submitScript(script, options.wait, job.outDir, options.resume);
  // The log is named after the command and the job, such as search-123.out for job 123.
  std::printf("submitted job %s: the %s on %d cores into %s; its log is %s\n", id.c_str(), command, job.cpus,
              job.outDir.c_str(), (job.outDir / "slurm" / (job.command + "-" + id + ".out")).c_str());
  // status counts only with --wait; otherwise a submission that did not throw is a success.
  return options.wait ? status : 0;
}

// The design, or the exit code of a bad one (its message said).
std::unique_ptr<SearchDesign> designOrMessage(const CommonOptions& options, SearchUse use) {
  try {
    auto design = std::make_unique<SearchDesign>(readSearchDesign(options.design, use));
    // Inside the try, so a DesignError raised here is reported like one from reading.
    checkRunnable(runDesignOf(*design));
    return design;
  } catch (const DesignError& error) {
    std::fprintf(stderr, "worldsim-ensemble: %s\n", printableText(error.what()).c_str());
    return nullptr;
  }
}

SearchOptions settingsOf(const CommonOptions& options) {
  SearchOptions settings;
  settings.jobs = options.jobs > 0 ? options.jobs : usableCores();
  settings.resume = options.resume;
  settings.timeLimit = options.timeLimit;
  // Progress is shown on a terminal only, so a redirected log does not fill with it.
  settings.progress = !options.quiet && isatty(STDERR_FILENO) != 0;
  settings.charts = !options.noCharts;
  return settings;
}

}  // namespace

CLI::Validator positiveSeconds() {
  return CLI::Validator(
      [](const std::string& text) {
        char* end = nullptr;
        const double seconds = std::strtod(text.c_str(), &end);
        // An empty string tells CLI11 that the value is accepted. The test on end refuses trailing
        // characters, as in 60s; text without a number gives 0 and fails the first test; the upper
        // bound keeps out infinity, and NaN fails the comparisons.
        return seconds > 0 && seconds <= 1e9 && *end == 0 ? std::string()
                                                          : "a number of seconds above 0 is wanted, not " + text;
      },
      "SECONDS > 0");
}

std::function<int()> addSearchCommand(CLI::App& command) {
  // The returned function holds a copy of this pointer, which keeps the options alive after this
  // function has ended, through the parse and until the command runs.
  auto options = std::make_shared<CommonOptions>();
  addCommonOptions(command, *options, "search");
  return [options]() {
    const std::unique_ptr<SearchDesign> design = designOrMessage(*options, SearchUse::search);
    if (!design) return usageExit;
    // The design has been checked by now, so a bad one is refused here instead of in a queued job.
    if (options->slurm) return submitJob(*options, "search");
    const SearchResult result = runSearch(*design, options->outDir, settingsOf(*options));
    if (result.interrupted) {
      std::fprintf(stderr, "worldsim-ensemble: interrupted after %d generations; the runs made are kept, continue with --resume\n",
                   result.generations);
      return searchInterruptedExit;
    }
    // Depends on --quiet alone, unlike the progress, so the closing line also reaches a redirected
    // log.
    if (!options->quiet)
      std::fprintf(stderr, "worldsim-ensemble: %d generations, %lld policies, %lld runs in %.1f s; %zu non-dominated, see %s\n",
                   result.generations, result.evaluations, result.runs, result.seconds, result.front,
                   (options->outDir / searchFiles::summary).c_str());
    return 0;
  };
}

std::function<int()> addCalibrateCommand(CLI::App& command) {
  auto options = std::make_shared<CommonOptions>();
  addCommonOptions(command, *options, "calibration");
  return [options]() {
    const std::unique_ptr<SearchDesign> design = designOrMessage(*options, SearchUse::calibration);
    if (!design) return usageExit;
    if (options->slurm) return submitJob(*options, "calibrate");
    const CalibrationResult result = runCalibration(*design, options->outDir, settingsOf(*options));
    // Said even with --quiet, since the user has to know that the fit is unfinished and can be
    // continued.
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
