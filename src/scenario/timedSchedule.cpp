/*
 * Settles which changes for later years still hold once the entries after them in the list are
 * counted, and turns those into the run's schedule. List order decides: replacedFrom finds the
 * earliest year in which a later entry takes over an input, and standingTimedChanges drops the
 * inputs taken over from year 1. The schedule and the changes read back from a recorded run both
 * pass through that filter.
 */
#include "scenario/timedSchedule.h"

#include <algorithm>
#include <filesystem>

#include "model/finalYear.h"

#include "model/inputFile.h"
#include "model/runError.h"
#include "run/runFiles.h"
#include "scenario/recordedRun.h"
#include "scenario/scenarioError.h"

namespace {

bool targets(const Change& change, const NamedInput* input) {
  return std::find(change.targets.begin(), change.targets.end(), input) != change.targets.end();
}

}  // namespace

// If an input is changed from year 20 and, further down the list, from years 50 and 35, the first
// entry gets 35. Entries before `at` have no say.
int replacedFrom(const std::vector<Change>& changes, size_t at, const NamedInput* input) {
  int from = finalYear + 1;
  for (size_t later = at + 1; later < changes.size(); ++later) {
    if (targets(changes[later], input)) from = std::min(from, changes[later].years.first);
  }
  return from;
}

std::vector<Change> standingTimedChanges(const std::vector<Change>& changes) {
  std::vector<Change> standing;
  for (size_t i = 0; i < changes.size(); ++i) {
    if (!isTimed(changes[i])) continue;
    Change change = changes[i];
    // A takeover from year 1 covers the whole run, so nothing of the timed change is left for this
    // input; one from year 35 keeps it.
    std::erase_if(change.targets, [&](const NamedInput* input) { return replacedFrom(changes, i, input) == 1; });
    if (!change.targets.empty()) standing.push_back(std::move(change));
  }
  return standing;
}

std::vector<TimedChange> timedChangesOf(const std::vector<Change>& changes) {
  std::vector<TimedChange> schedule;
  for (const Change& change : standingTimedChanges(changes)) {
    for (const NamedInput* target : change.targets) {
      schedule.push_back({target->section, target->country, target->index, change.kind == ChangeKind::scale,
                          change.number, change.years.first, change.years.last});
    }
  }
  return schedule;
}

std::vector<Change> recordedTimedChanges(const std::string& directory) {
  const std::string path = pathIn(directory, "changes.txt");
  std::error_code failure;
  // The error code keeps this call from throwing, so a path that cannot be examined also counts as
  // no record.
  if (!std::filesystem::is_regular_file(path, failure)) return {};
  InputFile file;
  try {
    loadInputFile(path, file);
  } catch (const RunError& error) {
    throw ScenarioError(unreadableFileExit, std::string("the record of changes: ") + error.what());
  }
  if (file.content.rfind(changesRecordHeading, 0) != 0) return {};
  return standingTimedChanges(parseScenarioText(file.content, path));
}

std::vector<std::string> timedRangeWarnings(const std::vector<Change>& changes) {
  std::vector<std::string> warnings;
  for (const Change& change : changes) {
    if (!isTimed(change) || change.kind != ChangeKind::set) continue;
    for (const NamedInput* target : change.targets) {
      // The value is checked as given, whether or not a later change replaces it.
      if (isInRange(*target->definition, change.number)) continue;
      warnings.push_back("worldsim: warning: " + target->name + " = " + change.value + yearsText(change.years) +
                         " lies outside its range " + describeRange(*target->definition));
    }
  }
  return warnings;
}

bool isShock(const NamedInput& input) {
  const InputRole role = input.definition->use.role;
  return role == InputRole::startingState || role == InputRole::setEachYear;
}
