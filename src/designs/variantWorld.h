// The world of a variant, made in memory as `worldsim --scenario ... --set
// ... --scale ...` makes it: the base world and the scenario files read
// once, then each variant's factor values applied to the two texts by the
// scenario code itself, so that a variant repeated as a single worldsim run
// gives the same inputs to the bit.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "designs/design.h"
#include "designs/sampling.h"
#include "model/runError.h"
#include "scenario/changes.h"
#include "scenario/effectiveWorld.h"

// The argument of worldsim's --set or --scale that makes the change of
// factor `factor` for its sampled value `sample`.
std::string factorArgument(const Factor& factor, double sample);

class VariantWorlds {
 public:
  // Reads the design's world and scenario files; throws RunError (as a run
  // reading them would stop) or ScenarioError.
  explicit VariantWorlds(const Design& design);

  // The changes that make `variant`'s world, in worldsim's order: the
  // scenario files', then a --set or --scale for each factor. Throws
  // ScenarioError for a value worldsim would refuse.
  std::vector<Change> changesOf(const Variant& variant) const;

  // The effective world of `changes`, with the warnings worldsim gives of
  // it. Throws ScenarioError for a change worldsim would refuse (with its
  // exit code and message) and RunError for a value of the world that is
  // not a number.
  EffectiveWorld of(const std::vector<Change>& changes) const;

  const WorldTexts& base() const { return base_; }

 private:
  const Design& design_;
  WorldTexts base_;
  std::vector<InputValue> located_;       // the values of base_
  std::optional<RunError> unreadable_;    // why they cannot be located
  std::vector<Change> scenarioChanges_;
};
