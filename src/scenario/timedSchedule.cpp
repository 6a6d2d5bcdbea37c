/*
 * Picks the timed changes out of a list and serves them in three forms: schedule entries for the
 * run, the changes kept in a recorded run's changes.txt, and range warnings. In all three isTimed
 * makes the selection, and a change it rejects is passed over silently. isShock stands apart and
 * looks only at an input's role.
 */
#include "scenario/timedSchedule.h"

#include <filesystem>

#include "model/inputFile.h"
#include "model/runError.h"
#include "run/runFiles.h"
#include "scenario/recordedRun.h"
#include "scenario/scenarioError.h"

std::vector<TimedChange> timedChangesOf(const std::vector<Change>& changes) {
  std::vector<TimedChange> schedule;
  for (const Change& change : changes) {
    if (!isTimed(change)) continue;
    // A change with three targets yields three entries that share its number and years.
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
  if (!std::filesystem::is_regular_file(path, failure)) return {};
  InputFile file;
  try {
    loadInputFile(path, file);
  } catch (const RunError& error) {
    throw ScenarioError(unreadableFileExit, std::string("the record of changes: ") + error.what());
  }
  // Searching back from position 0 tests only the start of the text, so a changes.txt that begins
  // otherwise is ignored before parsing could reject it.
  if (file.content.rfind(changesRecordHeading, 0) != 0) return {};
  std::vector<Change> timed;
  for (Change& change : parseScenarioText(file.content, path)) {
    if (isTimed(change)) timed.push_back(std::move(change));
  }
  return timed;
}

std::vector<std::string> timedRangeWarnings(const std::vector<Change>& changes) {
  std::vector<std::string> warnings;
  for (const Change& change : changes) {
    if (!isTimed(change) || change.kind != ChangeKind::set) continue;
    for (const NamedInput* target : change.targets) {
      // Judged for each target, as one number can lie inside one input's range and outside
      // another's.
      if (isInRange(*target->definition, change.number)) continue;
      warnings.push_back("worldsim: warning: " + target->name + " = " + change.value + yearsText(change.years) +
                         " lies outside its range " + describeRange(*target->definition));
    }
  }
  return warnings;
}

bool isShock(const NamedInput& input) { return input.definition->use.role == InputRole::startingState; }
