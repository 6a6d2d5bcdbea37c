// run, slurm and collect: the output directory's life from the design file
// to summary.txt.
#include "ensemble/commands.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <set>
#include <stdexcept>
#include <thread>

#include "ensemble/design.h"
#include "ensemble/ensembleDirectory.h"
#include "ensemble/ensembleRunner.h"
#include "ensemble/sampling.h"

namespace fs = std::filesystem;

namespace {

constexpr int interruptedExit = 130;

// A fresh scratch directory under $TMPDIR (or /tmp), removed by the destructor.
struct Scratch {
  fs::path path;
  Scratch() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = (fs::path(base != nullptr && *base != 0 ? base : "/tmp") / "worldsim-ensemble.XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a scratch directory in " + pattern);
    path = pattern;
  }
  ~Scratch() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};

void checkProgram(const fs::path& program) {
  if (access(program.c_str(), X_OK) != 0)
    throw std::runtime_error("cannot run the worldsim program " + program.string() + " (give it with --worldsim)");
}

// The runs of part `part` of `parts`: a contiguous share of the design.
std::pair<std::size_t, std::size_t> share(std::size_t runs, int part, int parts) {
  return {runs * (part - 1) / parts, runs * part / parts};
}

}  // namespace

int runCommand(const RunOptions& options) {
  Design design = readDesign(options.design);
  checkRunnable(design);
  checkProgram(options.worldsim);
  const std::vector<Variant> variants = makeVariants(design);
  const fs::path results = resultsDirectory(options.outDir, options.part, options.parts);

  if (options.parts > 1) {
    // A part runs into a directory that `slurm` (or a first run) prepared.
    checkSameDesign(design, options.outDir);
    if (fs::exists(results) && !options.resume)
      throw std::runtime_error(results.string() + " already exists: give --resume to continue this part");
  } else if (options.resume && fs::exists(options.outDir)) {
    checkSameDesign(design, options.outDir);
  } else {
    createEnsembleDirectory(design, variants, options.outDir);
  }

  std::set<int> finished;
  ResultWriter writer(results, design, finished);
  const auto [first, last] = share(variants.size(), options.part, options.parts);
  std::vector<const Variant*> todo;
  for (std::size_t i = first; i < last; ++i)
    if (!finished.contains(variants[i].run)) todo.push_back(&variants[i]);
  const long long expected = static_cast<long long>(last - first);
  if (options.resume && !options.quiet && !finished.empty())
    std::fprintf(stderr, "worldsim-ensemble: %zu of %lld runs were done; running the other %zu\n", finished.size(),
                 expected, todo.size());

  Scratch scratch;
  RunnerSettings settings;
  settings.worldsim = options.worldsim;
  settings.jobs = options.jobs > 0 ? options.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  settings.timeLimit = options.timeLimit > 0 ? options.timeLimit : design.timeLimit;
  settings.scratch = scratch.path;
  settings.progress = !options.quiet;
  const RunnerTotals totals = runVariants(design, todo, writer, settings);

  writeSummary(results, design, readStatusRows(results / ensembleFiles::status), expected, totals.seconds);
  if (!totals.error.empty()) throw std::runtime_error(totals.error);
  if (totals.interrupted) {
    std::fprintf(stderr,
                 "worldsim-ensemble: interrupted after %lld runs; the finished ones are kept, continue with --resume\n",
                 totals.done);
    return interruptedExit;
  }
  if (!options.quiet)
    std::fprintf(stderr, "worldsim-ensemble: %lld runs in %.1f s, %lld did not complete; see %s\n", totals.done,
                 totals.seconds, totals.failed, (results / ensembleFiles::summary).c_str());
  return 0;
}

int slurmCommand(const SlurmOptions&) {
  std::fputs("worldsim-ensemble: slurm: not built yet\n", stderr);
  return 1;
}

int collectCommand(const CollectOptions&) {
  std::fputs("worldsim-ensemble: collect: not built yet\n", stderr);
  return 1;
}
