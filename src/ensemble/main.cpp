// worldsim-ensemble: runs many variants of a world described by a design
// file, on all cores or as a Slurm job array, and analyses their outcomes.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "ensemble/analyse.h"
#include "ensemble/commands.h"
#include "ensemble/outcomesCommand.h"
#include "ensemble/searchCommands.h"
#include "running/ensembleDirectory.h"
#include "reportTool/commandWords.h"
#include "reports/standardStreams.h"
#include "scenario/printableText.h"

namespace {


// A program beside this one, where the build and an install put it.
std::filesystem::path programBeside(const char* argv0, const char* name) {
  // On Linux /proc/self/exe links to the running executable, so the result does not depend on the
  // working directory or PATH. Where the link cannot be read, argv0 is used: a bare name there has
  // no parent path, and the result is then the plain name.
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) self = argv0;
  return self.parent_path() / name;
}

// Accepts I/N with 1 <= I <= N.
void addPartOption(CLI::App& command, RunOptions& options) {
  // The callback writes into options when the command line is parsed, so options must outlive the
  // parse.
  command
      .add_option_function<std::string>(
          "--part",
          [&options](const std::string& text) {
            int part = 0, parts = 0;
            char rest = 0;
            // The trailing %c catches anything after N, so exactly two conversions mean that the
            // text ended there: 3/10 gives 2 and passes, while 3/10x gives 3 and a plain 3 gives
            // 1, both refused. The range tests then refuse 0/4 and 5/4.
            if (std::sscanf(text.c_str(), "%d/%d%c", &part, &parts, &rest) != 2 || parts < 1 ||
                part < 1 || part > parts)
              throw CLI::ValidationError("--part", "expected I/N with 1 <= I <= N, got '" + text + "'");
            options.part = part;
            options.parts = parts;
          },
          "run only part I of N of the design (the Slurm array tasks use it)")
      ->type_name("I/N");
}

// `code` once everything written to standard output has reached it; when
// it has not, that is said on standard error and a success becomes 1.
int outputChecked(int code) {
  // Commands write through both iostreams and C stdio, so both are flushed. Without that a full
  // disk could go unnoticed, with the text still sitting in a buffer.
  std::cout.flush();
  if (std::cout && std::fflush(stdout) == 0 && !std::ferror(stdout)) return code;
  std::fprintf(stderr, "worldsim-ensemble: cannot write to standard output\n");
  // A command's own failure code is kept, since it says more than the write error.
  return code == 0 ? 1 : code;
}

}  // namespace

// Options are bound by reference to the structs below, which the parse fills; the command chosen
// then runs on them. No command starts until the whole command line has been accepted.
int main(int argc, char** argv) {
  holdStandardStreams();  // before any file of the ensemble is opened
  CLI::App app{"Runs many variants of a world described by a design file and gathers their outcomes.",
               "worldsim-ensemble"};
  app.set_version_flag("--version", "worldsim-ensemble " WORLDSIM_VERSION);
  // Exactly one subcommand must be given; the chain of parsed() tests at the end relies on it.
  app.require_subcommand(1);
  // Written by hand, so a change to an exit code in one of the commands needs a change here too.
  app.footer(
      "Exit codes: 0 success; 1 an error before or while running (see the message);\n"
      "3 runs are missing (collect); 4 OUTDIR holds no ensemble to continue (run --resume,\n"
      "run --part, search --resume, calibrate --resume) or to analyse; 5 no completed run has a\n"
      "value to analyse (analyse); 64 bad command line, or a bad design (search, calibrate);\n"
      "130 interrupted (run, search, calibrate).");

  RunOptions run;
  CLI::App* runCommandLine = app.add_subcommand("run", "run every variant of a design");
  runCommandLine->add_option("DESIGN", run.design, "design file (TOML)")->required();
  runCommandLine->add_option("OUTDIR", run.outDir, "output directory, created")->required();
  runCommandLine->add_option("-j,--jobs", run.jobs, "runs at a time (default: one per core)")
      ->check(CLI::NonNegativeNumber);
  runCommandLine->add_flag("--resume", run.resume,
                           "continue an interrupted ensemble of the same design in OUTDIR");
  addPartOption(*runCommandLine, run);
  runCommandLine->add_option("--time-limit", run.timeLimit,
                             "seconds a run may take before it is stopped (default: the design's, else 60)")
      ->check(positiveSeconds());
  runCommandLine->add_option("--worldsim", run.worldsim,
                             "run each variant as a process of this worldsim program (default: the model in process)");
  runCommandLine->add_flag("-q,--quiet", run.quiet, "no progress output");
  runCommandLine->add_option("--relative-to", run.relativeTo,
                             "take the design's relative paths from DIR (default: the design file's directory)")
      ->type_name("DIR");

  SlurmOptions slurm;
  // Taken from the directory of the running program, so the job is pointed at this installation
  // and not at another one found on PATH.
  slurm.ensembleProgram = programBeside(argv[0], "worldsim-ensemble");
  CLI::App* slurmCommandLine =
      app.add_subcommand("slurm", "write (and submit) a Slurm job array that runs a design");
  slurmCommandLine->add_option("DESIGN", slurm.design, "design file (TOML)")->required();
  slurmCommandLine->add_option("OUTDIR", slurm.outDir, "output directory on a shared file system, created")
      ->required();
  slurmCommandLine->add_option("--tasks", slurm.tasks, "array tasks (default: about 1000 runs each)")
      ->check(CLI::PositiveNumber);
  slurmCommandLine->add_option("--cpus-per-task", slurm.cpusPerTask, "cores of each task (default 1)")
      ->check(CLI::PositiveNumber);
  slurmCommandLine->add_option("--partition", slurm.partition, "partition (default: the cluster's)");
  slurmCommandLine->add_option("--time", slurm.time, "time limit of a task, as sbatch takes it (default: estimated)");
  slurmCommandLine->add_option("--sbatch", slurm.sbatchOptions, "further sbatch option, as an #SBATCH line (repeatable)");
  slurmCommandLine->add_option("--worldsim", slurm.worldsim,
                               "the worldsim program the tasks run each variant with (default: the model in process)");
  slurmCommandLine->add_option("--setup", slurm.setup,
                               "file of shell lines each task runs first (module load ..., a venv's activation)")
      ->check(CLI::ExistingFile)
      ->type_name("FILE");
  slurmCommandLine->add_flag("--resume", slurm.resume,
                             "submit again into the ensemble of the same design in OUTDIR (its tasks continue "
                             "their parts)");
  // excludes looks an option up by name at once, so --no-submit has to be added before --wait. The
  // flag is negative and is turned into slurm.submit after the parse, when it holds what the user
  // gave.
  bool noSubmit = false;
  slurmCommandLine->add_flag("--no-submit", noSubmit, "write the script only");
  slurmCommandLine->add_flag("--wait", slurm.wait, "wait for the job to end, then collect its parts")
      ->excludes("--no-submit");

  CollectOptions collect;
  CLI::App* collectCommandLine =
      app.add_subcommand("collect", "merge the parts of a Slurm ensemble and report missing runs");
  collectCommandLine->add_option("OUTDIR", collect.outDir, "output directory of the ensemble")->required();

  DesignOptions designOnly;
  CLI::App* designCommandLine =
      app.add_subcommand("design", "write the design files (design.toml, design.csv) of a design, running nothing");
  designCommandLine->add_option("DESIGN", designOnly.design, "design file (TOML)")->required();
  designCommandLine->add_option("OUTDIR", designOnly.outDir, "output directory, created")->required();

  CLI::App* analyseCommandLine =
      app.add_subcommand("analyse", "sensitivity measures and charts of a finished ensemble");
  std::function<int()> analyse = addAnalyseCommand(*analyseCommandLine);

  CLI::App* outcomesCommandLine =
      app.add_subcommand("outcomes", "outcomes of the outcome language computed from an ensemble's data.csv");
  // As with search and calibrate below, this call only declares options. The function it returns
  // reads the parsed values and does the work, so it may be called only after the parse.
  std::function<int()> outcomes = addOutcomesCommand(*outcomesCommandLine);

  CLI::App* searchCommandLine =
      app.add_subcommand("search", "search for policies that do well in every scenario (many objectives, constraints)");
  std::function<int()> search = addSearchCommand(*searchCommandLine);
  CLI::App* calibrateCommandLine =
      app.add_subcommand("calibrate", "fit inputs within their ranges to target series");
  std::function<int()> calibrate = addCalibrateCommand(*calibrateCommandLine);

  // Looked at before the parse, so an unknown command gets this message instead of the one CLI11
  // would give. The word comes from the user, hence printableText.
  if (const std::string unknown = unknownCommand(app, argc, argv); !unknown.empty()) {
    std::fprintf(stderr, "worldsim-ensemble: %s (see worldsim-ensemble --help)\n", printableText(unknown).c_str());
    return usageExit;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // CLI11 throws for --help and --version too, with exit code 0. app.exit prints their text, and
    // outputChecked turns a failed write into 1. Other parse errors end with usageExit, not with
    // CLI11's own code.
    if (error.get_exit_code() == 0) return outputChecked(app.exit(error));  // --help, --version
    std::fprintf(stderr, "worldsim-ensemble: %s (see worldsim-ensemble --help)\n", error.what());
    return usageExit;
  }
  slurm.submit = !noSubmit;
  try {
    // The exit code of the command passes through outputChecked, so a result lost on its way to
    // standard output does not count as a success.
    if (runCommandLine->parsed()) return outputChecked(runCommand(run));
    if (slurmCommandLine->parsed()) return outputChecked(slurmCommand(slurm));
    if (collectCommandLine->parsed()) return outputChecked(collectCommand(collect));
    if (designCommandLine->parsed()) return outputChecked(designCommand(designOnly));
    if (searchCommandLine->parsed()) return outputChecked(search());
    if (outcomesCommandLine->parsed()) return outputChecked(outcomes());
    if (calibrateCommandLine->parsed()) return outputChecked(calibrate());
    // With exactly one subcommand given and the seven others ruled out, this one is analyse.
    return outputChecked(analyse());
  } catch (const NotAnEnsembleError& error) {
    // Handlers are tried in order: this one comes before std::exception so that an OUTDIR without
    // an ensemble gets its own exit code, distinct from a general failure.
    std::fprintf(stderr, "worldsim-ensemble: %s\n", printableText(error.what()).c_str());
    return notAnEnsembleExit;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "worldsim-ensemble: %s\n", printableText(error.what()).c_str());
    return 1;
  }
}
