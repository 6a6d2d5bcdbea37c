// worldsim: reads input.txt and inpop.txt (from --in DIR, else the working
// directory), simulates the years 1 to 102 and writes twelve report files;
// with --data also the data file of every variable at full precision.

#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "data/dataFile.h"
#include "model/mathVariant.h"
#include "model/runError.h"
#include "reports/console.h"
#include "run/processSetup.h"
#include "run/runFiles.h"
#include "run/runWorld.h"
#include "scenario/changes.h"
#include "scenario/inputNames.h"
#include "scenario/printableText.h"
#include "scenario/recordedWorldRun.h"
#include "scenario/scenarioError.h"
#include "scenario/scenarioRun.h"
#include "scenario/timedSchedule.h"

namespace {

// describeOptions binds the parser to these fields by reference, so the object has to outlive the
// parse. An empty string means that the option was not given.
struct RunOptions {
  std::string inDirectory;   // "" is the working directory
  std::string outDirectory;
  std::vector<std::string> sets, scales, scenarios;  // in their own order; see changesInOrder
  bool listInputs = false;
  bool data = false;
  bool quiet = false;
  std::string ages;  // "" or the word of an optional set of the data file
  bool help = false;
  bool version = false;
};

const char* const description =
    "Reads input.txt and inpop.txt, simulates the years 1 to 102 and writes\n"
    "FDI.txt, sup_dmnd.txt, gdp.txt, prices.txt, stocks.txt, welfare.txt,\n"
    "poprates.txt, pop_data.txt, investR.txt, investM.txt, investP.txt and\n"
    "migrants.txt, replacing older ones. Progress lines go to standard output.\n"
    "Changes (--set, --scale, --scenario) apply in the order given, a later one\n"
    "replacing earlier ones from its first year on; NAME=VALUE@20 changes from\n"
    "year 20 on, NAME=VALUE@20-30 along a line reaching VALUE in year 30. A run\n"
    "with changes writes the changed input.txt and inpop.txt and changes.txt into\n"
    "--out, which must be another directory than --in: running there again with\n"
    "no options repeats the run. Input names and which of them can change in\n"
    "later years: docs/inputs.md.";

// Only help text: the codes themselves come from usageExit, ScenarioError::exitCode and the number
// of a stop, so a change there has to be repeated here.
const char* const exitCodes =
    "Exit codes: 0 the run completed. Nothing is touched on 64 the command line\n"
    "is wrong or names an unknown input, 65 a value or factor is not a number,\n"
    "66 a scenario file cannot be read, 67 a pattern matches no input, 68 a\n"
    "scenario file line cannot be read, 69 a changed value is missing from its\n"
    "file. Otherwise the run stopped with \"Runtime error N: ...\" on\n"
    "standard error and exit code N: 2 an input file is missing, 3 a directory\n"
    "on a path is missing, 4 too many open files, 5 access denied or a file\n"
    "refused (another run holds the output directory, a report that is a link\n"
    "or not a regular file), 100 a read failed, 101 a write failed, 106 an\n"
    "input value is not a number, 130 SIGINT, 143 SIGTERM or SIGHUP, 200 division by\n"
    "zero, 203 out of memory, 205 floating-point overflow, 207 invalid\n"
    "floating-point operation.";

// Puts the description under the usage line. make_description returns nothing because the text
// would otherwise be printed twice.
class UsageFormatter : public CLI::Formatter {
 public:
  std::string make_description(const CLI::App*) const override { return ""; }
  std::string make_usage(const CLI::App* app, std::string) const override {
    return "usage: worldsim [options]\n\n" + app->get_description() + "\n";
  }
};

void describeOptions(CLI::App& app, RunOptions& options) {
  app.set_help_flag();  // -h is handled after the check for stray arguments
  // Unknown words are collected instead of failing the parse, so that main can refuse them with a
  // message that suggests an option.
  app.allow_extras();
  app.formatter(std::make_shared<UsageFormatter>());
  app.description(description);
  app.footer(exitCodes);
  app.add_flag("-h,--help", options.help, "print this help and exit");
  app.add_flag("--version", options.version, "print the version and exit");
  // The directory is checked during the parse, so a bad one is refused even next to --help. The
  // validator's description is blanked to keep it out of the help text. When the option is
  // repeated the last one counts; by default CLI11 would report an error.
  app.add_option("--in", options.inDirectory, "directory holding input.txt and inpop.txt (default: .)")
      ->type_name("DIR")
      ->check(CLI::Validator(CLI::ExistingDirectory).description(""))
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  // Not checked for existence, unlike --in, since the directory may still have to be created.
  app.add_option("--out", options.outDirectory,
                 "directory that receives the reports, created if missing (default: .)")
      ->type_name("DIR")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  app.add_option("--set", options.sets,
                 "set an input value (repeatable; NAME may hold *; @YEAR or @FIRST-LAST: from a later year)")
      ->type_name("NAME=VALUE");
  app.add_option("--scale", options.scales, "multiply an input value (repeatable)")
      ->type_name("NAME=FACTOR");
  app.add_option("--scenario", options.scenarios,
                 "apply a file of NAME = VALUE and NAME *= FACTOR lines (repeatable)")
      ->type_name("FILE");
  app.add_flag("--list-inputs", options.listInputs,
               "print every input's name, value (with the changes made), unit, range and role");
  app.add_flag("-q,--quiet", options.quiet, "print no progress lines (warnings and errors still go to standard error)");
  CLI::Option* data = app.add_flag("--data", options.data,
               "also write data.csv (every variable at full precision) and countries.csv "
               "into --out; docs/data-file.md");
  // Refused without --data, and for words other than the two listed.
  app.add_option("--ages", options.ages,
                 "with --data, also the population by single year of age (single) or by "
                 "five-year band (five-year)")
      ->type_name("SET")
      ->check(CLI::IsMember({"single", "five-year"}))
      ->needs(data)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

// The changes of --set, --scale and --scenario in the order they were given.
std::vector<Change> changesInOrder(const CLI::App& app, const RunOptions& options) {
  std::vector<Change> changes;
  size_t set = 0, scale = 0, scenario = 0;
  // The parser keeps the values of each option in a list of its own, which loses the order between
  // options; parse_order has one entry per value given. For --set A=1 --scale B=2 --set A=3 the
  // entries are set, scale, set, and the counters pick sets[0], scales[0] and sets[1].
  for (const CLI::Option* option : app.parse_order()) {
    const std::string name = option->get_name();
    if (name == "--set") {
      changes.push_back(parseChangeArgument(ChangeKind::set, options.sets.at(set++)));
    } else if (name == "--scale") {
      changes.push_back(parseChangeArgument(ChangeKind::scale, options.scales.at(scale++)));
    } else if (name == "--scenario") {
      // All changes of a file take the place of its option in the sequence, so a later --set comes
      // after every line of it.
      for (Change& change : readScenarioFile(options.scenarios.at(scenario++))) {
        changes.push_back(std::move(change));
      }
    }
  }
  return changes;
}

// "unexpected argument 'WORD'", naming the option a mistyped one may have meant.
std::string unexpectedArgument(const CLI::App& app, const std::string& word) {
  std::string message = "unexpected argument '" + word + "'";
  if (!word.starts_with("--")) return message;
  // Cuts off a value, so --sacle=X is compared as --sacle; without '=' the whole word is kept.
  const std::string typed = word.substr(0, word.find('='));
  std::string nearest;
  size_t fewest = 3;  // edits: more is not a slip of the finger
  for (const CLI::Option* option : app.get_options()) {
    for (const std::string& name : option->get_lnames()) {
      const size_t edits = editDistance(typed, "--" + name);
      // Strictly fewer, so at most two edits give a suggestion, and of equally near names the
      // first one added to the parser wins.
      if (edits < fewest) {
        fewest = edits;
        nearest = "--" + name;
      }
    }
  }
  return nearest.empty() ? message : message + " (did you mean " + nearest + "?)";
}

// Called only before the run's files are created, so there is no output to save. The message can
// repeat words of the command line, hence printableText.
[[noreturn]] void refuse(const std::string& what) {
  std::fprintf(stderr, "worldsim: %s\nusage: worldsim [options] (worldsim --help lists them)\n",
               printableText(what).c_str());
  std::exit(usageExit);
}

// Ends the program after a stop: what the run wrote stays, then
// "Runtime error N: ..." on standard error and exit code N.
[[noreturn]] void endStopped(const RunStop& stop, DataRecorder* data) {
  if (data != nullptr) data->flushQuietly();
  // _Exit below flushes no streams and runs no destructors, so whatever has to reach the outside
  // is pushed out here. Progress lines go first, so that the error line follows them.
  std::fflush(stdout);
  std::fprintf(stderr, "%s\n", stopLine(stop).c_str());
  std::fflush(stderr);
  std::_Exit(stop.number);
}

// For errors caught in runModel itself rather than returned as a stop in the outcome. Console,
// reports and data are brought to a readable end before stopRun ends the process. `data` may be
// null, as when creating the recorder was what failed.
[[noreturn]] void endStopped(RunFiles& files, DataRecorder* data, const RunError& error) {
  flushConsoleQuietly(files.console);
  keepWholeReportLines(files);
  if (data != nullptr) data->flushQuietly();
  stopRun(error);
}

// Runs the model: the world of --in, or the world `recorded` into --out
// first; an error stop ends the process.
void runModel(const RunOptions& options, RunFiles& files, const std::optional<RecordedWorld>& recorded,
              const StopRequest& signals) {
  std::unique_ptr<DataRecorder> data;
  std::vector<OutputFile> others;  // created with the reports
  try {
    if (options.data) {
      // Without --ages the word is empty and the set falls back to none.
      data = std::make_unique<DataRecorder>(ageSetOfWord(options.ages).value_or(AgeSet::none));
      const auto dataFiles = data->outputFiles();
      // Handed to whichever call opens the reports, so the data files are created along with them.
      others.assign(dataFiles.begin(), dataFiles.end());
    }
  } catch (const std::bad_alloc&) {
    endStopped(files, data.get(), RunError(outOfMemory, "an allocation failed"));
  }
  // Holds a null pointer when there is no --data; the next line then passes an empty set of
  // observers instead of this array.
  RunObserver* const observers[] = {data.get()};
  const Observers shown = data ? Observers(observers) : Observers();
  // Both branches observe the same signals and create the same additional files. The first is
  // given a copy of the recorded world and only needs the output directory; the second opens the
  // input files of --in through the callback.
  const RunOutcome outcome =
      recorded ? runRecordedWorld(files, [&] { return *recorded; }, options.outDirectory, shown, others, &signals)
               : runWorld(
                     files, shown,
                     [&](RunFiles& opened) { openRunFiles(opened, options.inDirectory, options.outDirectory, others); },
                     &signals);
  // A stopped run comes back as a value, not as an exception, and does not return from here.
  if (outcome.stop) endStopped(*outcome.stop, data.get());
  try {
    // Closed explicitly so that a RunError raised while finishing the data files still ends the
    // program as an error stop.
    if (data) data->close();
  } catch (const RunError& error) {
    endStopped(files, data.get(), error);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Static storage keeps the object alive until the process ends, so a signal arriving after main
  // has returned still finds it.
  static StopRequest signals;  // the run's, asked by SIGINT, SIGTERM and SIGHUP
  prepareProcess(signals);
  CLI::App app("worldsim", "worldsim");
  RunOptions options;
  describeOptions(app, options);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    refuse(error.what());
  }
  // Only the first stray word is reported. This stands before the help and version checks, so
  // --help with a stray word is refused too.
  if (!app.remaining().empty()) refuse(unexpectedArgument(app, app.remaining().front()));
  if (options.help) {
    std::fputs(app.help().c_str(), stdout);
    return finishProcess();
  }
  if (options.version) {
    std::puts("worldsim " WORLDSIM_VERSION);
    return finishProcess();
  }
  // Only a warning: the run goes on. Help and version have already returned and never print it.
  if (!mathReproducesKeptOutputs()) {
    std::fprintf(stderr, "worldsim: %s\n", mathVariantWarning().c_str());
  }
  const bool hasChanges =
      !options.sets.empty() || !options.scales.empty() || !options.scenarios.empty();
  // The run's files, and the lock on its output directory from the first
  // write into it.
  const auto files = std::make_unique<RunFiles>();
  files->console.silent = options.quiet;
  std::optional<RecordedWorld> recorded;
  try {
    const std::vector<Change> changes = changesInOrder(app, options);
    // The changes are parsed first so that the list shows the changed values, and a faulty change
    // is reported here as well. Returns before a run is prepared or a report opened.
    if (options.listInputs) {
      std::fputs(listScenarioInputs(changes, options.inDirectory).c_str(), stdout);
      return finishProcess();
    }
    // Either the changed world is prepared now and passed to runModel, or `recorded` stays empty
    // and the run reads --in as it stands. In the second case the timed changes have to be in
    // place before runModel opens the inputs.
    if (recordsTheRun(hasChanges, options.inDirectory, options.outDirectory)) {
      recorded = prepareScenarioRun(changes, options.inDirectory, options.outDirectory);
    } else {
      // A recorded run keeps its changes in later years in changes.txt.
      files->inputs.timedChanges = timedChangesOf(recordedTimedChanges(options.inDirectory));
    }
  } catch (const ScenarioError& error) {
    // Errors in the changes carry their own exit code and return normally, while a RunError goes
    // through stopRun and ends with the number of a run-time stop.
    std::fprintf(stderr, "worldsim: %s\n", error.what());
    return error.exitCode;
  } catch (const RunError& error) {
    stopRun(error);
  } catch (const std::bad_alloc&) {
    stopRun(RunError(outOfMemory, "an allocation failed while reading the changes"));
  }
  try {
    runModel(options, *files, recorded, signals);
  } catch (const ScenarioError& error) {  // a record larger than a run reads
    std::fprintf(stderr, "worldsim: %s\n", error.what());
    return error.exitCode;
  }
  // Reached only by a completed run: a stop ends the process inside runModel, and a ScenarioError
  // returns just above.
  files->outputLock.holdUntilExit();
  // Help, version, the input list and a completed run all take their exit status from this call.
  return finishProcess();
}
