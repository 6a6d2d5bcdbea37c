#include "scenario/recordedRun.h"

#include "reports/reportFile.h"
#include "run/runFiles.h"

namespace {

void writeFile(const std::string& path, const std::string& content) {
  ReportFile file;
  createReportFile(file, path);
  writeText(file, content);
  closeReportFile(file);
}

std::string quotedIfName(const NamedInput& input, const std::string& text) {
  return input.definition->isText ? "\"" + text + "\"" : text;
}

}  // namespace

std::string changesRecord(const std::vector<Change>& changes, const EffectiveWorld& world,
                          const std::string& inDirectory, const std::string& outDirectory) {
  const std::string from = inDirectory.empty() ? "." : inDirectory;
  std::string text =
      "# The changes this run made to the world read from " + from + ", in the order made.\n"
      "# input.txt and inpop.txt here hold the result: run worldsim in this directory\n"
      "# with no options to repeat the run, or apply this file to the world again:\n"
      "#   worldsim --in " + from + " --scenario " + pathIn(outDirectory, "changes.txt") +
      " --out NEW\n";
  for (const Change& change : changes) {
    text += change.pattern + (change.kind == ChangeKind::set ? " = " : " *= ") +
            quotedIfName(*change.targets.front(), change.value) + "  # " + change.origin + "\n";
  }
  text += world.changed.empty() ? "# No value differs from the world read.\n"
                                : "# Values that differ from the world read:\n";
  for (const AppliedChange& changed : world.changed) {
    text += "#   " + changed.input->name + ": " + quotedIfName(*changed.input, changed.before) +
            " -> " + quotedIfName(*changed.input, changed.after) + "\n";
  }
  return text;
}

void writeRecordedWorld(DirectoryLock& outputLock, const std::string& outDirectory,
                        const EffectiveWorld& world, const std::string& record) {
  claimOutputDirectory(outputLock, outDirectory);
  writeFile(pathIn(outDirectory, "input.txt"), world.texts.input);
  writeFile(pathIn(outDirectory, "inpop.txt"), world.texts.inpop);
  writeFile(pathIn(outDirectory, "changes.txt"), record);
}
