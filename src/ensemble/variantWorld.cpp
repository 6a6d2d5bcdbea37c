/*
 * Builds the world of each variant from a base world and scenario changes that are loaded once, in
 * the constructor.
 */
#include "ensemble/variantWorld.h"

#include "ensemble/designNames.h"

// Keeps a reference to `design`, which must outlive this object.
VariantWorlds::VariantWorlds(const Design& design) : design_(design), base_(loadWorld(design.world.string())) {
  for (const std::filesystem::path& scenario : design.scenarios)
    for (Change& change : readScenarioFile(scenario.string())) scenarioChanges_.push_back(std::move(change));
}

EffectiveWorld VariantWorlds::of(const Variant& variant) const {
  // Working on a copy leaves the shared list as read; the factor changes follow the scenario's, in
  // design order, with values[i] belonging to factors[i].
  std::vector<Change> changes = scenarioChanges_;
  for (std::size_t i = 0; i < design_.factors.size(); ++i) {
    const Factor& factor = design_.factors[i];
    // The argument of --set or --scale, read as worldsim reads it.
    const std::string argument = factor.input + "=" + inputValueText(variant.values[i]);
    changes.push_back(parseChangeArgument(factor.change == FactorChange::set ? ChangeKind::set : ChangeKind::scale,
                                          argument));
  }
  return applyChanges(base_, changes);
}
