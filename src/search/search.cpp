/*
 * Runs one policy search and keeps its output files current while it goes. runSearch has evolve
 * drive the algorithm over PolicyRuns, whose callback appends each batch of evaluated policies to
 * evaluations.csv. After a generation, evolve calls back into runSearch, which merges the new
 * policies into the last front and rewrites front.csv and convergence.csv whole. The list of
 * generation ends and the latest hypervolume reference carry over to the final result, the charts
 * and summary.txt. An interrupted search takes the same path to its summary, but draws no charts.
 */
#include "search/search.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "data/csvText.h"
#include "running/ensembleDirectory.h"
#include "running/fileText.h"
#include "search/evolve.h"
#include "search/outputDirectory.h"
#include "search/policyFront.h"
#include "search/policyRuns.h"
#include "search/searchCharts.h"
#include "search/searchFiles.h"
#include "search/stopSignals.h"

namespace fs = std::filesystem;

namespace {

// evaluations.csv, written from its start by each session: a resumed search
// evaluates the same policies again, from the runs recorded.
class EvaluationsFile {
 public:
  EvaluationsFile(const fs::path& file, const std::string& header) : file_(file), stream_(std::fopen(file.c_str(), "w")) {
    if (stream_ == nullptr) throw std::runtime_error("cannot write " + file_.string());
    write(header);
  }
  // A failed fclose goes unreported here, as a destructor must not throw; the normal path
  // therefore calls close() first, which leaves nothing to do here.
  ~EvaluationsFile() {
    if (stream_ != nullptr) std::fclose(stream_);
  }
  // The object owns its stream: a copy would close the same FILE twice.
  EvaluationsFile(const EvaluationsFile&) = delete;
  EvaluationsFile& operator=(const EvaluationsFile&) = delete;
  void write(const std::string& text) {
    // Flushing at each write hands a batch's rows to the system at once, and lets a failure such
    // as a full disk surface with the batch that met it.
    if (std::fwrite(text.data(), 1, text.size(), stream_) != text.size() || std::fflush(stream_) != 0)
      throw std::runtime_error("cannot write " + file_.string());
  }
  void close() {
    const int closed = std::fclose(stream_);
    // fclose gives up the stream even when it fails, so the pointer is cleared before the throw;
    // otherwise the destructor would close it a second time.
    stream_ = nullptr;
    if (closed != 0) throw std::runtime_error("cannot write " + file_.string());
  }

 private:
  fs::path file_;
  std::FILE* stream_;
};

std::string budgetText(const SearchSettings& s) {
  if (s.generations > 0) return std::to_string(s.generations) + " generations";
  if (s.evaluations > 0) return std::to_string(s.evaluations) + " evaluations (" + std::to_string(s.generationBudget()) + " generations)";
  return shortestReal(s.seconds) + " s";
}

std::string summaryText(const SearchDesign& design, const PolicyRuns& runs, const std::vector<GenerationEnd>& ends,
                        const std::vector<double>& reference, const SearchResult& result) {
  const SearchSettings& s = design.search;
  std::string text = "search of " + design.file.string() + "\n";
  text += std::string("algorithm: ") + algorithmName(s.algorithm) + ", population " + std::to_string(s.population) +
          ", seed " + std::to_string(s.seed) + ", budget " + budgetText(s) + "\n";
  text += "scenarios: " + std::to_string(runs.scenarios().size()) + " of " +
          std::to_string(design.scenarios.uncertainties.size()) + " uncertainties";
  if (!design.scenarios.uncertainties.empty())
    text += std::string(" (") + samplingName(design.scenarios.sampling) + ", seed " + std::to_string(design.scenarios.seed) + ")";
  text += "\n";
  long long failed = 0, feasible = 0;
  // The comma joins both sums into the loop's one statement, so each policy adds to failed and to
  // feasible.
  for (const EvaluatedPolicy& p : runs.evaluated()) failed += p.failedRuns, feasible += p.feasible ? 1 : 0;
  text += "generations: " + std::to_string(result.generations) + (result.interrupted ? " (interrupted: continue with --resume)" : "") + "\n";
  text += "policies evaluated: " + std::to_string(result.evaluations) + ", " + std::to_string(feasible) + " feasible\n";
  text += "runs: " + std::to_string(result.runs) + ", " + std::to_string(failed) + " did not complete\n";
  text += "non-dominated policies: " + std::to_string(result.front) + " (front.csv)\n";
  text += "hypervolume: " + shortestReal(result.hypervolume) + " to the reference";
  for (std::size_t o = 0; o < reference.size(); ++o)
    text += " " + design.objectives[o].measure.name + "=" +
            shortestReal(design.objectives[o].maximised() ? -reference[o] : reference[o]);
  text += "\n";
  if (!ends.empty()) {
    // The front of the last whole generation: policies evaluated after it count in the totals
    // above but cannot be named as best here.
    const std::vector<std::size_t>& front = ends.back().front;
    for (std::size_t o = 0; o < design.objectives.size(); ++o) {
      // Fitness is compared, where lower is better whatever the objective's sense, while the
      // objective's own value is printed. Ties keep the policy that comes first in the front. The
      // 0 for an empty front is not used, as the loop breaks before reading it.
      std::size_t best = front.empty() ? 0 : front.front();
      for (std::size_t i : front)
        if (runs.evaluated()[i].fitness[o] < runs.evaluated()[best].fitness[o]) best = i;
      if (front.empty()) break;
      const EvaluatedPolicy& p = runs.evaluated()[best];
      text += "best " + design.objectives[o].measure.name + ": " + shortestReal(p.objectives[o]) + " by policy " +
              std::to_string(p.number) + " (";
      const std::vector<std::string> names = decisionNames(design);
      for (std::size_t d = 0; d < names.size(); ++d) text += (d ? ", " : "") + names[d] + " " + shortestReal(p.decisions[d]);
      text += ")\n";
    }
  }
  char seconds[64];
  std::snprintf(seconds, sizeof seconds, "time: %.1f s\n", result.seconds);
  return text + seconds;
}

}  // namespace

SearchResult runSearch(const SearchDesign& design, const fs::path& outDir, const SearchOptions& options) {
  const auto start = std::chrono::steady_clock::now();
  const OutputDirectory directory(design.file, outDir, options.resume);
  const StopSignalsHeld held;

  PoolSettings pool;
  pool.jobs = options.jobs;
  // A limit of 0 or less in the options leaves the design's own in force.
  pool.timeLimit = options.timeLimit > 0 ? options.timeLimit : design.timeLimit;
  pool.progress = options.progress;  // of batches of 1000 runs or more
  // Declared before runs because the callback below holds a reference to it: locals are destroyed
  // in reverse order, so the file outlives the object that writes to it.
  EvaluationsFile evaluations(outDir / searchFiles::evaluations, policyHeader(design));
  PolicyRuns runs(design, outDir / searchFiles::runs, pool, [&evaluations](const std::vector<EvaluatedPolicy>& batch) {
    std::string rows;
    for (const EvaluatedPolicy& policy : batch) rows += policyRow(policy);
    evaluations.write(rows);
  });
  replaceWholeFile(outDir / searchFiles::scenarios, scenariosText(design, runs.scenarios()));

  SearchResult result;
  std::vector<GenerationEnd> ends;
  std::vector<double> reference;
  const int budget = design.search.generationBudget();
  // Called by evolve at the end of a generation. The policies from the last end's count onwards
  // are the new ones: with 200 evaluated at the last end and 300 now, indices 200 to 299 are
  // added. At the first call that is the whole list.
  const auto ended = [&](int generation) {
    const std::vector<EvaluatedPolicy>& policies = runs.evaluated();
    std::vector<std::size_t> added;
    for (std::size_t i = ends.empty() ? 0 : static_cast<std::size_t>(ends.back().evaluations); i < policies.size(); ++i)
      added.push_back(i);
    GenerationEnd end;
    end.generation = generation;
    end.evaluations = static_cast<long long>(policies.size());
    // The candidates are the last front and the additions; policies that dropped out of an earlier
    // front are not offered again.
    end.front = mergedFront(policies, ends.empty() ? std::vector<std::size_t>{} : ends.back().front, added);
    ends.push_back(std::move(end));
    // The reference is taken anew from the policies so far and may move, so convergence.csv is
    // rewritten for the past generations too, to keep its hypervolumes comparable.
    reference = hypervolumeReference(design, policies);
    std::string front = policyHeader(design);
    for (std::size_t i : ends.back().front) front += policyRow(policies[i]);
    replaceWholeFile(outDir / searchFiles::front, front);
    replaceWholeFile(outDir / searchFiles::convergence, convergenceText(policies, ends, reference));
    result.generations = generation;
    if (options.progress)
      std::fprintf(stderr, "worldsim-ensemble: generation %d%s: %zu policies, %lld runs, %zu non-dominated, hypervolume %s\n",
                   generation, budget > 0 ? (" of " + std::to_string(budget)).c_str() : "", policies.size(), runs.runs(),
                   ends.back().front.size(), shortestReal(hypervolumeOf(policies, ends.back().front, reference)).c_str());
  };
  try {
    evolve(runs, design.search, ended);
  } catch (const SearchInterrupted&) {
    // Whole generations stay in ends, so the results below still describe the last of them. Other
    // exceptions leave the function before a summary is written.
    result.interrupted = true;
  }
  // Closed explicitly so that a failed close raises an error before the summary reports success.
  evaluations.close();
  result.evaluations = static_cast<long long>(runs.evaluated().size());
  result.runs = runs.runs();
  if (!ends.empty()) {
    result.front = ends.back().front.size();
    result.hypervolume = hypervolumeOf(runs.evaluated(), ends.back().front, reference);
    if (options.charts && !result.interrupted)
      drawSearchCharts(outDir / searchFiles::charts, design, runs.evaluated(), ends, reference);
  }
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  replaceWholeFile(outDir / searchFiles::summary, summaryText(design, runs, ends, reference, result));
  return result;
}
