#include "scenario/changedWorld.h"

#include <algorithm>

#include "scenario/scenarioRun.h"
#include "scenario/timedSchedule.h"

ChangedWorld readChangedWorld(const std::string& directory) {
  ChangedWorld world;
  world.directory = directory;
  world.read = loadWorld(directory);
  // A recorded run keeps its changes in later years in changes.txt.
  world.read.timedChanges = timedChangesOf(recordedTimedChanges(directory));
  world.texts = world.run = world.read;
  return world;
}

ChangedWorld withChanges(const ChangedWorld& world, const std::vector<Change>& more,
                         std::vector<std::string>& warnings) {
  warnings.clear();
  if (more.empty()) return world;
  if (!world.read.timedChanges.empty()) throw timedRunRefusal(world.directory);
  ChangedWorld changed = world;
  changed.changes.insert(changed.changes.end(), more.begin(), more.end());
  const EffectiveWorld effective = effectiveWorld(changed);
  changed.texts = effective.texts;
  changed.run = effective.run;
  // The program warns about every value its changes moved; here only about
  // those this step moved, so that a warning is given once.
  std::vector<const NamedInput*> moved;
  for (const AppliedChange& applied : effective.changed) {
    const auto targets = [&](const Change& change) {
      return !isTimed(change) && std::find(change.targets.begin(), change.targets.end(),
                                           applied.input) != change.targets.end();
    };
    if (std::any_of(more.begin(), more.end(), targets)) moved.push_back(applied.input);
  }
  warnings = rangeWarnings(effective.values, moved);
  for (std::string& warning : timedRangeWarnings(more)) warnings.push_back(std::move(warning));
  return changed;
}

EffectiveWorld effectiveWorld(const ChangedWorld& world) {
  return applyChanges(world.read, world.changes);
}
