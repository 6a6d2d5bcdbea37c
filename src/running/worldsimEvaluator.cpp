/*
 * Runs a variant as a child process and turns the files it leaves into a record. The evaluator
 * owns one scratch tree, made when it is constructed; evaluate gives the run a subdirectory there,
 * has runWorldsim start the program and wait, and then reads data.csv through the outcome reader.
 * One text buffer serves both reads, data.csv first and the standard error afterwards, so the
 * outcomes have to be taken before the warnings.
 */
#include "running/worldsimEvaluator.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

#include "data/csvText.h"
#include "running/fileText.h"
#include "designs/variantWorld.h"
#include "running/worldsimProcess.h"
#include "model/runError.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* scratchPrefix = "worldsim-ensemble.";

// The warnings of a completed run about its inputs (values outside their
// ranges), joined by "; ", from its standard error; "" when there are none.
std::string inputWarnings(const fs::path& errorFile, std::string& text) {
  std::error_code error;
  if (fs::file_size(errorFile, error) == 0 && !error) return "";
  readWholeFile(errorFile, text);
  const std::string_view mark = "worldsim: warning: ";
  std::string warnings;
  forEachLine(text, [&](std::string_view line, std::size_t) {
    if (line.substr(0, mark.size()) != mark || line.find("exp and log") != std::string_view::npos) return;
    if (!warnings.empty()) warnings += "; ";
    // The mark has 19 characters, "warning: " being the last 9, so the cut is at 10: "worldsim:
    // warning: a = 5" becomes "warning: a = 5".
    warnings += line.substr(mark.size() - 9);  // "warning: ..."
  });
  return warnings;
}

// A run that could not write its files (the scratch disk full, say) is no
// result of the model: the ensemble stops, the run unrecorded.
void refuseScratchFailure(const Variant& variant, const RunResult& result, const fs::path& directory) {
  if (result.exitCode != writeFault) return;
  throw std::runtime_error("run " + std::to_string(variant.run) + " could not write its files in " +
                           directory.string() + " (exit 101" +
                           (result.message.empty() ? std::string() : ": " + result.message) +
                           "); free space there (or point TMPDIR elsewhere) and continue with --resume");
}

// Removes the scratch directories in `parent` of runners that have ended
// ("worldsim-ensemble.PID.XXXXXX" whose PID is no process).
void removeAbandoned(const fs::path& parent) {
  std::error_code error;
  for (fs::directory_iterator entry(parent, error), end; !error && entry != end; entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (name.rfind(scratchPrefix, 0) != 0) continue;
    char* after = nullptr;
    const long pid = std::strtol(name.c_str() + std::char_traits<char>::length(scratchPrefix), &after, 10);
    // Signal 0 sends nothing and just asks whether the process exists. ESRCH is the one answer
    // that frees the directory, as EPERM means a live process of another user. A pid of 0 or less
    // would address process groups, and a name such as "worldsim-ensemble.12x" has no dot after
    // its number, so both are skipped.
    if (pid <= 0 || *after != '.' || kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    std::error_code ignored;
    fs::remove_all(entry->path(), ignored);
  }
}

}  // namespace

std::vector<std::string> worldsimArguments(const Design& design, const Variant& variant, const fs::path& runDirectory) {
  std::vector<std::string> arguments{"--in", design.world.string(), "--out", runDirectory.string(), "--data"};
  for (const fs::path& scenario : design.scenarios) {
    arguments.push_back("--scenario");
    arguments.push_back(scenario.string());
  }
  // Values pair with factors by position, so the variant needs a value for each factor.
  for (std::size_t i = 0; i < design.factors.size(); ++i) {
    const Factor& factor = design.factors[i];
    arguments.push_back(factor.change == FactorChange::set ? "--set" : "--scale");
    arguments.push_back(factorArgument(factor, variant.values[i]));
  }
  return arguments;
}

ScratchDirectory::ScratchDirectory() : owner_(getpid()) {
  const char* base = std::getenv("TMPDIR");
  fs::path parent = base != nullptr && *base != 0 ? base : "/tmp";
  // Making an entry in a directory takes both write and search permission. An empty TMPDIR counts
  // as unset.
  if ((base == nullptr || *base == 0) && access("/dev/shm", W_OK | X_OK) == 0) parent = "/dev/shm";
  removeAbandoned(parent);
  std::string pattern = (parent / (scratchPrefix + std::to_string(owner_) + ".XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a scratch directory in " + parent.string());
  // mkdtemp has replaced the X's in the pattern itself, so the path can be taken only after the
  // call.
  path_ = pattern;
}

// A forked worker inherits this object with the same path; without the process id check,
// destroying its copy would delete the directories of runs still going on.
ScratchDirectory::~ScratchDirectory() {
  if (getpid() != owner_) return;  // a worker's copy
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

// The design is held by reference and must outlive the evaluator.
WorldsimEvaluator::WorldsimEvaluator(const Design& design, fs::path program, fs::path resultsDirectory)
    : design_(design), program_(std::move(program)), resultsDirectory_(std::move(resultsDirectory)), reader_(design) {}


EvaluatedRun WorldsimEvaluator::evaluate(const Variant& variant) {
  const fs::path scratch = scratch_.path() / ("run-" + std::to_string(variant.run));
  fs::create_directories(scratch);
  // A kept run writes into its kept directory, which stays.
  const bool keep = design_.keepsReports(variant.run);
  const fs::path directory = keep ? keptReportsDirectory(resultsDirectory_, variant.run) : scratch;
  if (keep) fs::create_directories(directory.parent_path());
  EvaluatedRun record;
  record.run = variant.run;
  record.result = runWorldsim(program_, worldsimArguments(design_, variant, directory), scratch / "stderr.txt");
  refuseScratchFailure(variant, record.result, scratch_.path());
  if (record.result.status == RunEnd::completed) {
    if (fs::exists(directory / "data.csv")) {
      readWholeFile(directory / "data.csv", data_);
      record.kept = reader_.read(data_, variant.run);
      record.result.message = inputWarnings(scratch / "stderr.txt", data_);
    } else {
      record.result.status = RunEnd::crashed;
      record.result.message = "the run completed without writing data.csv";
    }
  }
  // Comes last because the standard error is read from here, also for a kept run. When something
  // above throws, the subdirectory stays until the ScratchDirectory destructor removes the whole
  // tree.
  fs::remove_all(scratch);
  return record;
}
