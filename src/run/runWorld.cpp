/*
 * Takes a run from its unopened files to a RunOutcome, turning each RunError and failed allocation
 * on the way into a RunStop. The overloads for texts and for a directory pack their opening into a
 * function; the overload with `open` calls it and then goes on to the one that simulates. These
 * last two each catch for themselves, since a failure while opening has no run context to report.
 */
#include "run/runWorld.h"

#include <functional>
#include <memory>
#include <new>

#include "model/arithmeticStops.h"
#include "model/runError.h"
#include "run/modelState.h"
#include "run/yearlyCycle.h"

namespace {

// Flushing and cutting come before the outcome is built, so a stopped run keeps its whole lines. A
// null `routine` becomes "", as a std::string cannot be made from null.
RunOutcome stopped(RunFiles& files, const RunContext& context, const RunError& error) {
  flushConsoleQuietly(files.console);
  keepWholeReportLines(files);
  const char* const routine = context.routine.load();
  return {RunStop{.number = error.number,
                  .year = context.year.load(),
                  .routine = routine != nullptr ? routine : "",
                  .country = context.country.load(),
                  .message = stopMessage(error)}};
}

RunError allocationFailure() { return RunError(outOfMemory, "an allocation failed"); }

// Runs the world of the files that `open` opens, whose failures are stops.
RunOutcome openedAndRun(const RunOutput& output, Observers observers,
                        const std::function<void(RunFiles&)>& open) {
  // Owned by this call, so the lock on the report directory ends when the outcome is returned.
  const auto files = std::make_unique<RunFiles>();
  files->console.silent = !output.console;
  return runWorld(*files, observers, open, output.stop);
}

}  // namespace

std::string stopLine(const RunStop& stop) { return runtimeErrorLine(stop.number, stop.message); }

RunOutcome runWorld(RunFiles& files, Observers observers, const std::function<void(RunFiles&)>& open,
                    const StopRequest* stop) {
  try {
    open(files);
  } catch (const RunError& error) {
    return stopped(files, RunContext{}, error);
  } catch (const std::bad_alloc&) {
    return stopped(files, RunContext{}, allocationFailure());
  }
  return runWorld(files, observers, stop);
}

RunOutcome runWorld(RunFiles& files, Observers observers, const StopRequest* stop) {
  // Declared outside the try so that the handlers can still read the year, routine and country
  // reached.
  RunContext context;
  try {
    // Owned here: a trap leaves the frames below without their destructors.
    const auto state = std::make_unique<ModelState>();
    runWithArithmeticStops(context, [&] { runSimulation(*state, files, observers, stop); });
    // Closed inside the try, so that a write failing only now still becomes a stop.
    closeRunFiles(files);
    flushConsole(files.console);
    return {};
  } catch (const RunError& error) {
    return stopped(files, context, error);
  } catch (const std::bad_alloc&) {
    return stopped(files, context, allocationFailure());
  }
}

RunOutcome runWorld(const WorldTexts& world, const RunOutput& output, Observers observers) {
  return openedAndRun(output, observers, [&](RunFiles& files) {
    if (output.reportDirectory) {
      openRunFiles(files, world, *output.reportDirectory);
    } else {
      openDiscardingRunFiles(files, world);
    }
  });
}

RunOutcome runWorldIn(const std::string& inDirectory, const RunOutput& output,
                      Observers observers) {
  return openedAndRun(output, observers, [&](RunFiles& files) {
    if (output.reportDirectory) {
      openRunFiles(files, inDirectory, *output.reportDirectory);
    } else {
      // The discarding open takes its inputs as texts, so it gets empty ones and the two files are
      // loaded afterwards.
      openDiscardingRunFiles(files, WorldTexts{});
      loadInputFile(pathIn(inDirectory, "input.txt"), files.inputs.inputFile);
      loadInputFile(pathIn(inDirectory, "inpop.txt"), files.inputs.inpopFile);
    }
  });
}
