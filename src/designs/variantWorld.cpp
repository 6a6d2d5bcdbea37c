#include "designs/variantWorld.h"

#include "model/runError.h"
#include "scenario/scenarioRun.h"
#include "scenario/timedSchedule.h"

VariantWorlds::VariantWorlds(const Design& design) : design_(design), base_(loadWorld(design.world.string())) {
  // A recorded run's changes in later years (its changes.txt), which its
  // run makes again.
  base_.timedChanges = timedChangesOf(recordedTimedChanges(design.world.string()));
  try {
    located_ = locateValues(base_);
  } catch (const RunError& unreadable) {
    // Every run with changes stops on it, as worldsim would.
    unreadable_ = unreadable;
  }
  for (const std::filesystem::path& scenario : design.scenarios)
    for (Change& change : readScenarioFile(scenario.string())) scenarioChanges_.push_back(std::move(change));
}

std::string factorArgument(const Factor& factor, double sample) {
  const Change change = factorChange(factor, sample);
  return changeArgument(change.pattern, change.value, change.years);
}

std::vector<Change> VariantWorlds::changesOf(const Variant& variant) const {
  std::vector<Change> changes = scenarioChanges_;
  for (std::size_t i = 0; i < design_.factors.size(); ++i) {
    const Factor& factor = design_.factors[i];
    // Read back from its argument as worldsim reads it, messages and all.
    changes.push_back(parseChangeArgument(factor.change == FactorChange::set ? ChangeKind::set : ChangeKind::scale,
                                          factorArgument(factor, variant.values[i])));
  }
  return changes;
}

EffectiveWorld VariantWorlds::of(const std::vector<Change>& changes) const {
  if (changes.empty()) {
    // worldsim with no change runs the world as it reads it.
    EffectiveWorld world;
    world.texts = world.run = base_;
    return world;
  }
  // As worldsim refuses further changes to a run with changes in later years.
  if (!base_.timedChanges.empty()) throw timedRunRefusal(design_.world.string());
  if (unreadable_) throw *unreadable_;
  EffectiveWorld world = applyChanges(base_, located_, changes);
  for (std::string& warning : timedRangeWarnings(changes)) world.warnings.push_back(std::move(warning));
  return world;
}
