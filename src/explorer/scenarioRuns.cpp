/*
 * Turns change requests into a changed world, runs that world under a time limit, and renders its
 * changes as a scenario file and its collected values as CSV. Parse errors, run errors and
 * out-of-range warnings met while building the world all leave as ScenarioRefusal, so a caller
 * handles one type. The collector passed to the run is the one later read for the CSV, so the run
 * has to come first.
 */
#include "explorer/scenarioRuns.h"

#include <charconv>
#include <chrono>
#include <sstream>

#include "model/countryIds.h"
#include "model/runError.h"
#include "scenario/recordedRun.h"
#include "scenario/scenarioError.h"

namespace {

constexpr std::string_view warningPrefix = "worldsim: warning: ";

// Stops the run it watches once its time is up: at a planning pass, the
// longest step, and at each year's end.
class TimeLimit final : public RunObserver {
 public:
  explicit TimeLimit(double seconds)
      : seconds_(seconds),
        deadline_(std::chrono::steady_clock::now() +
                  std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                      std::chrono::duration<double>(seconds))) {}

  void observe(RunMoment, const ModelState&, int) override {
    // The clock is read only at the watched moments, so a run can overshoot the limit by the time
    // between two of them.
    if (std::chrono::steady_clock::now() > deadline_) {
      std::ostringstream text;
      text << "the explorer's time limit of " << seconds_ << " s";
      raiseRunError(terminated, text.str());
    }
  }
  bool watches(RunMoment moment) const override {
    return moment == RunMoment::planningPass || moment == RunMoment::yearEnd;
  }

 private:
  double seconds_;
  // Counted from construction, on a steady clock that changes to the system time do not move.
  std::chrono::steady_clock::time_point deadline_;
};

}  // namespace

ChangedWorld scenarioWorld(const ChangedWorld& base, const std::vector<ChangeRequest>& requests) {
  std::vector<Change> changes;
  std::vector<std::string> warnings;
  ChangedWorld world;
  try {
    // Every request is parsed before one is applied, so a malformed last request refuses the whole
    // list.
    for (const ChangeRequest& request : requests) changes.push_back(parseChangeArgument(request.kind, request.argument));
    world = withChanges(base, changes, warnings);
  } catch (const ScenarioError& error) {
    throw ScenarioRefusal(error.what());
  } catch (const RunError& error) {
    throw ScenarioRefusal(std::string(errorDescription(error.number)) + " (" + error.what() + ")");
  }
  std::string refused;
  for (const std::string& warning : warnings) {
    // The range case is recognised by this wording alone, so it must match the warning's text;
    // other warnings are dropped.
    if (warning.find(" lies outside its range ") == std::string::npos) continue;
    const std::string_view text = std::string_view(warning).starts_with(warningPrefix)
                                      ? std::string_view(warning).substr(warningPrefix.size())
                                      : std::string_view(warning);
    // All range violations are gathered into one message: two of them read "first; second".
    refused += (refused.empty() ? "" : "; ") + std::string(text);
  }
  if (!refused.empty()) throw ScenarioRefusal(refused);
  return world;
}

std::string scenarioFileText(const ChangedWorld& world) {
  // An empty directory becomes "." so that --in still has an argument.
  const std::string from = world.directory.empty() ? "." : world.directory;
  std::string text = "# A scenario of the world in " + from + ", made in worldsim-explore.\n"
                     "#   worldsim --in " + from + " --scenario THIS_FILE --out DIR\n";
  for (const Change& change : world.changes) text += scenarioLine(change) + "\n";
  return text;
}

RunOutcome runBounded(const ChangedWorld& world, VariableCollector& collector, double seconds) {
  TimeLimit limit(seconds);
  RunObserver* const observers[] = {&collector, &limit};
  return runWorld(world.texts, RunOutput{}, Observers(observers));
}

std::string dataCsv(const VariableCollector& collector) {
  std::string text = "year,country,variable,value\n";
  collector.forEachRow([&](const VariableCollector::Row& row) {
    text += std::to_string(row.year);
    text += ',';
    text += countryId(row.country);
    text += ',';
    text += row.variable->name;
    text += ',';
    char number[32];
    // to_chars writes no terminating null; the end pointer it returns bounds what is appended.
    text.append(number, std::to_chars(number, number + sizeof number, row.value).ptr);
    text += '\n';
  });
  return text;
}
