// The world with changes made: every input value located in the two texts,
// the changes applied in order, and the texts rewritten with the new values
// in place of the old ones (everything else, comments included, kept).
#pragma once

#include <string>
#include <vector>

#include "model/inputSections.h"
#include "model/worldTexts.h"
#include "scenario/changes.h"


// One input's value as it stands in its file.
struct InputValue {
  std::string text;   // the token (the name line's characters for a name); "" when missing
  double number = 0;  // as the readers read it (0 when missing)
  ValueToken token;
};

// Reads both texts as the model's readers do; one value per entry of
// namedInputs(), in that order. Stops with the readers' RunError (106) for a
// value that is not a number.
std::vector<InputValue> locateValues(const WorldTexts& world);

// Loads input.txt and inpop.txt of `directory` ("" the working directory);
// RunError 2, 3, 5 or 100 as for a run.
WorldTexts loadWorld(const std::string& directory);

struct AppliedChange {
  const NamedInput* input;
  std::string before, after;  // the value's text in the world read and in the effective one
};

struct EffectiveWorld {
  WorldTexts texts;                   // the rewritten files, as recorded (with the timed changes)
  // The world a run takes: the texts read, each changed value given as the
  // typed value in place of the text's, and the timed changes.
  WorldTexts run;
  std::vector<InputValue> values;     // the effective values, as locateValues
  std::vector<AppliedChange> changed; // every input whose value changed, in file order
  std::vector<std::string> warnings;  // values outside their range, age shares off 1
};

// Applies the changes of the starting world among `changes` in order (a
// later change to the same input wins; a scale multiplies the value at that
// point); the timed ones are left to the run, in the texts' timedChanges
// after those of `world`. Throws ScenarioError 65 for a
// scaled value beyond the range of a real, 69 when a file ends before the
// value a change names.
EffectiveWorld applyChanges(const WorldTexts& world, const std::vector<Change>& changes);

// The same for a world whose values are located already (`located` is
// locateValues(world)), as for the many variants of one world.
EffectiveWorld applyChanges(const WorldTexts& world, const std::vector<InputValue>& located,
                            const std::vector<Change>& changes);

// "worldsim: warning: ..." lines for the effective values outside their
// range: those of `inputs`, and the age-share sums of their countries.
std::vector<std::string> rangeWarnings(const std::vector<InputValue>& values,
                                       const std::vector<const NamedInput*>& inputs);

// The position of `input` in namedInputs().
size_t indexOf(const NamedInput& input);
