/*
 * Finds the input values in the two texts, applies changes to them and writes the results back in
 * place. locateValues yields a list parallel to namedInputs(), which indexOf ties to an input, and
 * applyChanges edits a copy of it. The original list keeps the texts and offsets of the unchanged
 * world, needed for the comparison and the rewriting. The rewritten texts are then located again,
 * and rangeWarnings judges those fresh values.
 */
#include "scenario/effectiveWorld.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "model/countryRecord.h"
#include "model/inputFile.h"
#include "reports/reportLayouts.h"
#include "run/runFiles.h"
#include "scenario/scenarioError.h"
#include "scenario/timedSchedule.h"

namespace {

constexpr double ageShareTolerance = 1e-6;

InputFile fileFor(const std::string& name, const std::string& content) {
  InputFile file;
  file.name = name;
  file.content = content;
  file.warnedAtEnd = true;  // the run itself warns about a short file
  return file;
}

// Reads one section from where the file stands, so calls have to follow the order of the sections
// in the file. A missing value is added too, with empty text, because leaving it out would shift
// the later ones against namedInputs().
void collect(InputFile& file, InputSection section, std::vector<InputValue>& values) {
  SectionValues read = emptySection(section);
  readSectionLines(file, section, 1, linesOf(section), read);
  for (size_t i = 0; i < read.numbers.size(); ++i) {
    InputValue value;
    value.token = read.tokens[i];
    value.number = read.numbers[i];
    if (value.token.start != std::string::npos) {
      value.text = file.content.substr(value.token.start, value.token.length);
    }
    values.push_back(value);
  }
}

bool isLineEnd(const std::string& text, size_t at) {
  return at >= text.size() || text[at] == '\r' || text[at] == '\n' || text[at] == 26;
}

// The text that replaces a name: padded to the longest name when the line
// goes on after the old name, so that the rest of it stays unread.
std::string nameInPlace(const std::string& name, const std::string& content, const ValueToken& token) {
  std::string text = name;
  if (!isLineEnd(content, token.start + token.length)) text.resize(longestCountryName, ' ');
  return text;
}

struct Replacement {
  size_t start, length;
  std::string text;
};

std::string rewritten(std::string content, std::vector<Replacement> replacements) {
  // Goes from the back to the front, since the offsets belong to the original content: putting
  // "12.5" for "5" at 40 shifts what follows but not a value at 10.
  std::sort(replacements.begin(), replacements.end(),
            [](const Replacement& a, const Replacement& b) { return a.start > b.start; });
  for (const Replacement& r : replacements) content.replace(r.start, r.length, r.text);
  return content;
}

std::string describeNumber(double value) { return numberText(value); }

}  // namespace

// Subtracts addresses, so input has to be an element of namedInputs() itself; a copy would give a
// meaningless position.
size_t indexOf(const NamedInput& input) {
  return static_cast<size_t>(&input - namedInputs().data());
}

std::vector<InputValue> locateValues(const WorldTexts& world) {
  std::vector<InputValue> values;
  InputFile input = fileFor(world.inputName, world.input);
  collect(input, InputSection::world, values);
  for (int k = 1; k <= countryCount; ++k) collect(input, InputSection::country, values);
  InputFile inpop = fileFor(world.inpopName, world.inpop);
  for (int k = 1; k <= countryCount; ++k) collect(inpop, InputSection::population, values);
  return values;
}

WorldTexts loadWorld(const std::string& directory) {
  WorldTexts world;
  InputFile file;
  loadInputFile(pathIn(directory, "input.txt"), file);
  world.inputName = file.name;
  world.input = file.content;
  loadInputFile(pathIn(directory, "inpop.txt"), file);
  world.inpopName = file.name;
  world.inpop = file.content;
  return world;
}

EffectiveWorld applyChanges(const WorldTexts& world, const std::vector<Change>& changes) {
  return applyChanges(world, locateValues(world), changes);
}

EffectiveWorld applyChanges(const WorldTexts& world, const std::vector<InputValue>& original,
                            const std::vector<Change>& changes) {
  std::vector<InputValue> values = original;
  // A set holds an input once however many changes hit it, and is walked in ascending order, which
  // is the order of namedInputs().
  std::set<size_t> touched;
  for (const Change& change : changes) {
    if (isTimed(change)) continue;  // made by the run in its year
    for (const NamedInput* target : change.targets) {
      const size_t i = indexOf(*target);
      InputValue& value = values[i];
      if (value.token.start == std::string::npos) {
        throw ScenarioError(missingValueExit,
                            change.origin + ": " + (target->section == InputSection::population
                                                        ? world.inpopName
                                                        : world.inputName) +
                                " ends before " + target->name + ", so it cannot be changed");
      }
      if (change.kind == ChangeKind::set) {
        value.text = change.value;
        value.number = change.number;
      } else {
        // Multiplies the value reached so far: set to 4 and then scaled by 1.5 gives 6, while
        // scaled first and then set to 4 gives 4.
        const double product = value.number * change.number;
        if (!std::isfinite(product)) {
          throw ScenarioError(malformedValueExit, change.origin + ": " + target->name + " " +
                                                      value.text + " times " + change.value +
                                                      " is beyond the range of a real number");
        }
        value.number = product;
        // numberText gives a text that reads back as this same number, so the rewritten file and
        // the typed value agree.
        value.text = numberText(product);
      }
      touched.insert(i);
    }
  }
  EffectiveWorld effective;
  // The run keeps the texts as they were and gets the changed values through startValues, while
  // effective.texts gets them written in.
  effective.run = world;
  std::vector<Replacement> inInput, inInpop;
  std::vector<const NamedInput*> changedInputs;
  for (size_t i : touched) {
    const NamedInput& input = namedInputs()[i];
    // Compares texts, not numbers: setting "5" over "5" leaves no trace, but "5.0" over "5" counts
    // as a change.
    if (values[i].text == original[i].text) continue;
    const std::string& content = input.section == InputSection::population ? world.inpop : world.input;
    const ValueToken& token = original[i].token;
    Replacement replacement{token.start, token.length,
                            input.definition->isText ? nameInPlace(values[i].text, content, token)
                                                     : values[i].text};
    (input.section == InputSection::population ? inInpop : inInput).push_back(replacement);
    effective.changed.push_back({&input, original[i].text, values[i].text});
    changedInputs.push_back(&input);
    StartValue typed{input.section, input.country, input.index, values[i].number, ""};
    if (input.definition->isText) {
      typed.name = values[i].text;
      typed.name.resize(longestCountryName + 1, ' ');  // as the reader holds a name
    }
    effective.run.startValues.push_back(std::move(typed));
  }
  effective.texts = world;
  effective.texts.input = rewritten(world.input, inInput);
  effective.texts.inpop = rewritten(world.inpop, inInpop);
  for (const TimedChange& timed : timedChangesOf(changes)) effective.texts.timedChanges.push_back(timed);
  // Copied after the loop, so that the run and the recorded texts hold the same schedule.
  effective.run.timedChanges = effective.texts.timedChanges;
  // A new value can differ in length from the old one, so the offsets in original no longer fit
  // the rewritten texts.
  effective.values = locateValues(effective.texts);
  effective.warnings = rangeWarnings(effective.values, changedInputs);
  return effective;
}

std::vector<std::string> rangeWarnings(const std::vector<InputValue>& values,
                                       const std::vector<const NamedInput*>& inputs) {
  std::vector<std::string> warnings;
  std::set<int> shareCountries;
  for (const NamedInput* input : inputs) {
    const InputDefinition& definition = *input->definition;
    const double number = values[indexOf(*input)].number;
    if (!definition.isText && !isInRange(definition, number)) {
      warnings.push_back("worldsim: warning: " + input->name + " = " + describeNumber(number) +
                         " lies outside its range " + describeRange(definition));
    }
    // One changed share affects the sum for its country, which is noted once however many of its
    // shares changed.
    if (input->section == InputSection::population && input->index >= populationInput::ageShare0) {
      shareCountries.insert(input->country);
    }
  }
  for (int country : shareCountries) {
    double sum = 0;
    for (const NamedInput& input : namedInputs()) {
      if (input.country == country && input.section == InputSection::population &&
          input.index >= populationInput::ageShare0) {
        sum += values[indexOf(input)].number;
      }
    }
    // Written as a negation so that a sum that is not a number warns too. Moving a share from 0.25
    // to 0.3 while the others add up to 0.75 gives 1.05 and a warning.
    if (!(std::fabs(sum - 1) <= ageShareTolerance)) {
      warnings.push_back("worldsim: warning: the age shares of " +
                         std::string(countryIds[country]) + " add up to " +
                         describeNumber(sum) + ", not 1 (within 1e-6)");
    }
  }
  return warnings;
}
