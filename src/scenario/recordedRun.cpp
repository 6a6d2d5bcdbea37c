/*
 * Writes down a changed world so that its run can be repeated: the two effective input files, and
 * changes.txt, which is itself a scenario file. In the record the changes are live lines, while
 * their origins, the differing values and the later-year effects are comments. Composing the text
 * touches no file; writeRecordedWorld does the writing, after its checks have passed.
 */
#include "scenario/recordedRun.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "model/inputFile.h"
#include "model/runError.h"
#include "reports/wholeFile.h"
#include "run/runFiles.h"
#include "scenario/scenarioError.h"
#include "scenario/timedSchedule.h"

namespace {

// Replaced by rename, never written through: a hard link to the old file
// (a copy made with cp -al) keeps its text, and a failed write leaves the
// old file.
void writeFile(const std::string& path, const std::string& content) {
  // Filled by replaceWholeText on failure; it gives both the run error's number and the system's
  // wording.
  int error = 0;
  if (!replaceWholeText(path.c_str(), content, error)) {
    raiseRunError(errorNumberForOpen(error, true), "cannot write " + path + ": " + std::strerror(error));
  }
}

std::string quotedIfName(const NamedInput& input, const std::string& text) {
  return input.definition->isText ? "\"" + text + "\"" : text;
}

// A pattern can reach inputs of several roles; a single shocked one is enough to mark the whole
// change.
bool shocksState(const Change& change) {
  for (const NamedInput* target : change.targets) {
    if (isShock(*target)) return true;
  }
  return false;
}

std::string shockNote(const NamedInput& input, ChangeYears years) {
  const InputUse& use = input.definition->use;
  if (use.role == InputRole::setEachYear) {
    // The later of the two years counts, since the model doesn't set the value before
    // use.lastYear. With lastYear 5, a change in year 3 lasts to the end of year 5, and one in
    // year 10 to the end of year 10.
    return " (a one-year shock: the model sets it again at the end of year " +
           std::to_string(std::max(years.last, use.lastYear)) + ")";
  }
  return isShock(input) ? " (a shock: replaces the value the model has evolved)" : "";
}

// For a change over the years 10 to 20, `from` 10 or earlier means replaced whole, 15 means
// replaced from year 15, and 25 gives no note.
std::string replacedNote(int from, ChangeYears years) {
  if (from <= years.first) return ", replaced whole by a later change";
  if (from <= years.last) return ", replaced from year " + std::to_string(from) + " by a later change";
  return "";
}

// What a timed change does to each of its inputs, one comment line each.
std::string timedRecord(const std::vector<Change>& changes) {
  std::string text;
  for (size_t i = 0; i < changes.size(); ++i) {
    const Change& change = changes[i];
    if (!isTimed(change)) continue;
    const std::string how = change.kind == ChangeKind::set ? "set to " : "multiplied by ";
    const std::string when = change.years.last == change.years.first
                                 ? " at the start of year " + std::to_string(change.years.first)
                                 : " along a line from year " + std::to_string(change.years.first) +
                                       ", reached in year " + std::to_string(change.years.last);
    // Replacement is looked up for each target, because a later change may cover only some of the
    // inputs a pattern reached.
    for (const NamedInput* target : change.targets) {
      text += "#   " + target->name + ": " + how + change.value + when + shockNote(*target, change.years) +
              replacedNote(replacedFrom(changes, i, target), change.years) + "\n";
    }
  }
  // The heading is added only when at least one line was made, so a record without timed changes
  // has no empty section.
  return text.empty() ? text : "# Changes in later years, made at the start of the year:\n" + text;
}

}  // namespace

// Needs at least one target. The first one decides the quoting for all: a pattern reaches number
// inputs only, so a text input stands alone.
std::string scenarioLine(const Change& change) {
  return change.pattern + (change.kind == ChangeKind::set ? " = " : " *= ") +
         quotedIfName(*change.targets.front(), change.value) + yearsText(change.years);
}

std::string changesRecord(const std::vector<Change>& changes, const EffectiveWorld& world,
                          const std::string& inDirectory, const std::string& outDirectory) {
  const std::string from = inDirectory.empty() ? "." : inDirectory;
  std::string text =
      changesRecordHeading + from + ", in the order made.\n"
      "# input.txt and inpop.txt here hold the result: run worldsim in this directory\n"
      "# with no options to repeat the run, or apply this file to the world again:\n"
      "#   worldsim --in " + from + " --scenario " + pathIn(outDirectory, "changes.txt") +
      " --out NEW\n";
  for (const Change& change : changes) {
    // The origin follows `#` so that the line still reads as a scenario line.
    text += scenarioLine(change) + "  # " + change.origin +
            (isTimed(change) && shocksState(change) ? ", a shock" : "") + "\n";
  }
  text += world.changed.empty() ? "# No value differs from the world read.\n"
                                : "# Values that differ from the world read:\n";
  for (const AppliedChange& changed : world.changed) {
    text += "#   " + changed.input->name + ": " + quotedIfName(*changed.input, changed.before) +
            " -> " + quotedIfName(*changed.input, changed.after) + "\n";
  }
  return text + timedRecord(changes);
}

void writeRecordedWorld(DirectoryLock& outputLock, const std::string& outDirectory,
                        const EffectiveWorld& world, const std::string& record) {
  // All three sizes are checked before the directory is claimed, so a record that is too large
  // leaves it as it was.
  for (const auto& [name, text] : {std::pair<const char*, const std::string&>{"changes.txt", record},
                                   {"input.txt", world.texts.input},
                                   {"inpop.txt", world.texts.inpop}}) {
    if (text.size() > largestInputFile) {
      throw ScenarioError(unreadableFileExit,
                          "the " + std::string(name) + " of this run would be larger than 64 MB, more than a run " +
                              "reads: make fewer changes, or change many inputs at once with a pattern");
    }
  }
  // The lock comes before the first write, and reports that can't be written are refused while the
  // old records are still in place.
  claimOutputDirectory(outputLock, outDirectory);
  refuseUnwritableReports(outDirectory);
  // changes.txt first: should a world file fail, the directory still shows
  // itself as a run's, which a second try may write again.
  writeFile(pathIn(outDirectory, "changes.txt"), record);
  // These are the effective texts, with the changes from the start already in them.
  writeFile(pathIn(outDirectory, "input.txt"), world.texts.input);
  writeFile(pathIn(outDirectory, "inpop.txt"), world.texts.inpop);
}
