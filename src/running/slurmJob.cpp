#include "running/slurmJob.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>

#include "data/csvText.h"
#include "designs/design.h"
#include "running/ensembleDirectory.h"
#include "designs/sampling.h"

namespace fs = std::filesystem;

int defaultTaskCount(long long runs) { return static_cast<int>(std::max(1LL, (runs + 999) / 1000)); }

std::string defaultTaskTime(long long runs, int cpus) {
  const long long seconds = std::max(600LL, (runs + cpus - 1) / cpus);
  const long long minutes = (seconds + 59) / 60;
  char text[32];
  std::snprintf(text, sizeof text, "%lld-%02lld:%02lld:00", minutes / 1440, minutes / 60 % 24, minutes % 60);
  return text;
}

std::string shellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string slurmScript(const SlurmJob& job) {
  const fs::path logs = job.outDir / "slurm";
  std::ostringstream script;
  script << "#!/bin/sh\n"
         << "# The runs of " << job.design.filename().string() << " as a Slurm job array: task I of " << job.tasks
         << " runs part I of the design into\n# " << job.outDir.string()
         << ", which every node must see at the same path.\n"
         << "# When all tasks have ended: worldsim-ensemble collect " << job.outDir.string() << "\n"
         << "#SBATCH --job-name=worldsim-ensemble\n"
         << "#SBATCH --array=1-" << job.tasks << "\n"
         << "#SBATCH --ntasks=1\n"
         << "#SBATCH --cpus-per-task=" << job.cpusPerTask << "\n"
         << "#SBATCH --time=" << job.time << "\n"
         << "#SBATCH --output=" << (logs / "task-%a.out").string() << "\n";
  if (!job.partition.empty()) script << "#SBATCH --partition=" << job.partition << "\n";
  for (const std::string& option : job.sbatchOptions) script << "#SBATCH " << option << "\n";
  if (!job.setup.empty()) {
    script << "# The site's set-up (--setup):\n" << job.setup;
    if (job.setup.back() != '\n') script << "\n";
  }
  // --resume: a task that is requeued continues its part.
  script << "exec " << shellQuoted(job.ensembleProgram.string()) << " run "
         << shellQuoted((job.outDir / "design.toml").string()) << " " << shellQuoted(job.outDir.string())
         << " --relative-to " << shellQuoted(job.design.parent_path().string()) << " --part \"$SLURM_ARRAY_TASK_ID/"
         << job.tasks << "\" --resume -j " << job.cpusPerTask;
  if (!job.worldsim.empty()) script << " --worldsim " << shellQuoted(job.worldsim.string());
  script << "\n";
  return script.str();
}

std::string describeRanges(const std::vector<std::pair<int, int>>& ranges, std::size_t most) {
  std::string text;
  for (std::size_t i = 0; i < ranges.size() && i < most; ++i) {
    if (!text.empty()) text += ", ";
    text += std::to_string(ranges[i].first);
    if (ranges[i].second != ranges[i].first) text.append("-").append(std::to_string(ranges[i].second));
  }
  if (ranges.size() > most) text += ", ...";
  return text;
}

CollectReport collectParts(const fs::path& outDir) {
  const fs::path designFile = outDir / ensembleFiles::design;
  if (!fs::exists(designFile))
    throw std::runtime_error(outDir.string() + " is not an ensemble directory (it has no " + ensembleFiles::design + ")");
  const Design design = readDesign(designFile);
  CollectReport report;
  report.runs = runCount(design);

  std::set<int> recorded;
  ResultWriter writer(outDir, design, recorded);
  report.notes = writer.notes();
  std::vector<fs::path> parts;
  if (fs::is_directory(outDir / ensembleFiles::parts))
    for (const fs::directory_entry& entry : fs::directory_iterator(outDir / ensembleFiles::parts))
      if (entry.is_directory()) parts.push_back(entry.path());
  std::sort(parts.begin(), parts.end());
  for (const fs::path& part : parts) {
    ++report.parts;
    // Only runs whose record in the part is whole: a run with a torn status
    // line or rows missing stays missing, to be collected once mended or
    // run again.
    const WholeRuns runs = readWholeRuns(part, design);
    for (const std::string& note : runs.notes) report.notes.push_back(note);
    for (const auto& [run, line] : runs.status) {
      if (run > report.runs || !recorded.insert(run).second) continue;
      const auto outcome = runs.outcomes.find(run);
      const auto rows = runs.data.find(run);
      writer.recordLines(outcome == runs.outcomes.end() ? "" : outcome->second,
                         rows == runs.data.end() ? "" : rows->second, line);
      ++report.added;
    }
  }
  writer.close();
  report.recorded = static_cast<long long>(recorded.size());
  for (int run = 1; run <= report.runs; ++run) {
    if (recorded.contains(run)) continue;
    if (!report.missing.empty() && report.missing.back().second == run - 1) {
      report.missing.back().second = run;
    } else {
      report.missing.emplace_back(run, run);
    }
  }
  writeSummary(outDir, design, readStatusRows(outDir / ensembleFiles::status), report.runs, -1);
  return report;
}
