// The world of a variant, made in memory as `worldsim --scenario ... --set
// ... --scale ...` makes it: the base world and the scenario files read
// once, then each variant's factor values applied to the two texts by the
// scenario code itself, so that a variant repeated as a single worldsim run
// gives the same inputs to the bit.
#pragma once

#include <vector>

#include "ensemble/design.h"
#include "ensemble/sampling.h"
#include "scenario/changes.h"
#include "scenario/effectiveWorld.h"

class VariantWorlds {
 public:
  // Reads the design's world and scenario files; throws RunError (as a run
  // reading them would stop) or ScenarioError.
  explicit VariantWorlds(const Design& design);

  // The effective world of `variant`. Throws ScenarioError for a change
  // worldsim would refuse (with its exit code and message) and RunError
  // for a value of the world that is not a number.
  EffectiveWorld of(const Variant& variant) const;

  const WorldTexts& base() const { return base_; }

 private:
  const Design& design_;
  WorldTexts base_;
  std::vector<Change> scenarioChanges_;
};
