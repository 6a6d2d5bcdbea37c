/*
 * Prepares the record of a run with changes and decides whether a run needs one. Both ways of
 * preparing it check the output directory first, then make the effective world, then compose
 * changes.txt from it. Nothing is written to the directories here; the result is returned for the
 * caller to run. Refusals are thrown as ScenarioError, while warnings go to standard error and let
 * the work go on.
 */
#include "scenario/scenarioRun.h"

#include <cstdio>
#include <filesystem>
#include <initializer_list>

#include "run/runFiles.h"
#include "scenario/effectiveWorld.h"
#include "scenario/inputsReference.h"
#include "scenario/recordedRun.h"
#include "scenario/scenarioError.h"
#include "scenario/timedSchedule.h"

namespace {

std::string shown(const std::string& directory) { return directory.empty() ? "." : directory; }

// A path that can't be examined, such as an output directory not yet created, counts as a
// different directory.
bool isSameDirectory(const std::string& a, const std::string& b) {
  std::error_code failure;
  const bool same = std::filesystem::equivalent(shown(a), shown(b), failure);
  return same && !failure;
}

// A failed look-up counts as the file being absent.
bool holdsAny(const std::string& directory, std::initializer_list<const char*> names) {
  std::error_code failure;
  for (const char* name : names)
    if (std::filesystem::exists(pathIn(directory, name), failure)) return true;
  return false;
}

void checkOutputDirectory(const std::string& inDirectory, const std::string& outDirectory) {
  if (isSameDirectory(inDirectory, outDirectory)) {
    throw ScenarioError(usageExit, "a run with changes never writes into the world it reads (" +
                                       shown(inDirectory) +
                                       "): name another directory with --out DIR");
  }
  // changes.txt marks the directory as an earlier run's, which may be written again.
  // writeRecordedWorld writes that file first, so even a half-written directory passes here on a
  // second try.
  if (holdsAny(outDirectory, {"input.txt", "inpop.txt"}) && !holdsAny(outDirectory, {"changes.txt"})) {
    throw ScenarioError(usageExit, shown(outDirectory) +
                                       " holds a world of its own (input.txt or inpop.txt without "
                                       "changes.txt): name another directory with --out DIR");
  }
}

void printWarnings(const std::vector<std::string>& warnings) {
  for (const std::string& warning : warnings) std::fprintf(stderr, "%s\n", warning.c_str());
}

}  // namespace

// Without changes a record is still needed when another directory already holds input files or a
// record, since they would otherwise describe a different run from the reports beside them.
// Running a directory in place without changes needs none.
bool recordsTheRun(bool hasChanges, const std::string& inDirectory, const std::string& outDirectory) {
  return hasChanges || (!isSameDirectory(inDirectory, outDirectory) &&
                        holdsAny(outDirectory, {"input.txt", "inpop.txt", "changes.txt"}));
}

// Returns the error and leaves the throwing to the caller.
ScenarioError timedRunRefusal(const std::string& inDirectory) {
  return ScenarioError(usageExit, shown(inDirectory) +
                                      " holds changes in later years (its changes.txt): make further "
                                      "changes to the world it was made from, with --scenario " +
                                      pathIn(inDirectory, "changes.txt") + " first");
}

RecordedWorld prepareScenarioRun(const std::vector<Change>& changes, const std::string& inDirectory,
                                 const std::string& outDirectory) {
  checkOutputDirectory(inDirectory, outDirectory);
  // Input files hold only the changes from the start, so building on a world with later-year
  // changes would silently drop those. The check comes before the world is loaded.
  if (!recordedTimedChanges(inDirectory).empty()) throw timedRunRefusal(inDirectory);
  // The record starts empty because changesRecord needs the finished world.
  RecordedWorld recorded{applyChanges(loadWorld(inDirectory), changes), ""};
  printWarnings(recorded.world.warnings);
  printWarnings(timedRangeWarnings(changes));
  recorded.record = changesRecord(changes, recorded.world, inDirectory, outDirectory);
  return recorded;
}

// Starts from a world whose changes are already collected, so nothing is loaded by directory name
// here, and its warnings aren't printed.
RecordedWorld recordOfChangedWorld(const ChangedWorld& world, const std::string& outDirectory) {
  checkOutputDirectory(world.directory, outDirectory);
  RecordedWorld recorded{effectiveWorld(world), ""};
  recorded.record = changesRecord(world.changes, recorded.world, world.directory, outDirectory);
  return recorded;
}

std::string listScenarioInputs(const std::vector<Change>& changes, const std::string& inDirectory) {
  const EffectiveWorld world = applyChanges(loadWorld(inDirectory), changes);
  std::vector<const NamedInput*> all;
  for (const NamedInput& input : namedInputs()) all.push_back(&input);
  // Every input is checked, not just the changed ones, so a value out of range in the files
  // themselves is reported too. Warnings stay out of the returned listing.
  printWarnings(rangeWarnings(world.values, all));
  return listInputs(world.values);
}
