/*
 * Turns a variant into a record in three steps: its changes make a world, the world is run with a
 * collector watching, and the way it ended becomes a RunResult. A stop reported by the model and
 * the exceptions caught here both end as "stopped" results, so one bad variant does not end the
 * worker's work. Kept values are filled in only for a completed run.
 */
#include "running/modelEvaluator.h"

#include <chrono>
#include <memory>
#include <new>

#include "model/runError.h"
#include "run/runWorld.h"
#include "scenario/recordedRun.h"
#include "scenario/recordedWorldRun.h"
#include "scenario/scenarioError.h"

namespace fs = std::filesystem;

namespace {

// The warnings of a run about its inputs (values outside their ranges) as a
// completed run's message: "warning: ...; warning: ...", as worldsim says
// them less its name.
std::string inputWarnings(const std::vector<std::string>& warnings) {
  constexpr std::string_view program = "worldsim: ";
  std::string message;
  for (const std::string& warning : warnings) {
    if (!message.empty()) message += "; ";
    // rfind from position 0 looks only at the start, so this is a prefix test: "worldsim: a" and
    // "b" give "a; b".
    message += std::string_view(warning).substr(warning.rfind(program, 0) == 0 ? program.size() : 0);
  }
  return message;
}

}  // namespace

// The design is kept by reference and must outlive the evaluator.
ModelEvaluator::ModelEvaluator(const Design& design, fs::path resultsDirectory)
    : design_(design), resultsDirectory_(std::move(resultsDirectory)), worlds_(design), kept_(design) {}

RunResult ModelEvaluator::run(const Variant& variant, KeptOfRun& kept) {
  RunResult result;
  // Making the changes and the world is inside the try as well, since a variant may be refused
  // before its run starts. Exceptions of other types pass through evaluate, which by the
  // Evaluator's contract marks a fault of the runner.
  try {
    const std::vector<Change> changes = changesOf(variant);
    const EffectiveWorld world = worlds_.of(changes);
    VariableCollector values = kept_.collector();
    // Both branches below get the same observers, so keeping reports does not change which values
    // are collected.
    RunObserver* const observers[] = {&values};
    RunOutcome outcome;
    if (design_.keepsReports(variant.run)) {
      // As `worldsim --in WORLD --out DIR --set ...` leaves DIR, less the data file.
      const std::string directory = keptReportsDirectory(resultsDirectory_, variant.run).string();
      const auto files = std::make_unique<RunFiles>();
      files->console.silent = true;
      const auto record = [&] {
        return RecordedWorld{world, changesRecord(changes, world, design_.world.string(), directory)};
      };
      outcome = runRecordedWorld(*files, record, directory, observers);
    } else {
      outcome = runWorld(world.run, RunOutput{}, observers);
    }
    if (outcome.completed()) {
      result.status = RunEnd::completed;
      result.message = inputWarnings(world.warnings);
      // Left untouched for a run that stopped: a results directory may hold no outcome or data
      // rows for it.
      kept = kept_.of(values, variant.run);
      return result;
    }
    const RunStop& stop = *outcome.stop;
    result.status = RunEnd::stopped;
    result.exitCode = stop.number;
    result.year = stop.year;
    result.routine = stop.routine;
    result.message = stop.message;
  } catch (const ScenarioError& refused) {
    // A change worldsim would refuse before the run began.
    result.status = RunEnd::stopped;
    // No year or routine is set, as the run had not begun.
    result.exitCode = refused.exitCode;
    result.message = refused.what();
  } catch (const RunError& error) {
    result.status = RunEnd::stopped;
    result.exitCode = error.number;
    result.message = stopMessage(error);
  } catch (const std::bad_alloc&) {
    // Running out of memory is recorded as this variant's result, under the model's own error
    // number.
    result.status = RunEnd::stopped;
    result.exitCode = outOfMemory;
    result.message = stopMessage(RunError(outOfMemory, "an allocation failed"));
  }
  return result;
}

EvaluatedRun ModelEvaluator::evaluate(const Variant& variant) {
  const auto start = std::chrono::steady_clock::now();
  EvaluatedRun evaluated;
  evaluated.run = variant.run;
  evaluated.result = run(variant, evaluated.kept);
  // Set after run() returns, since assigning the result would overwrite it. The time includes
  // making the world, is taken for stopped runs too, and the steady clock keeps it free of changes
  // to the system time.
  evaluated.result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return evaluated;
}
