/*
 * Covers both ends of running an ensemble as a Slurm job array. Before submission, the helpers
 * read the cluster's array limit, choose a task count and time limit, and slurmScript() puts a
 * filled-in SlurmJob into script text. After the tasks end, collectParts() merges their part
 * directories into the output directory and lists the runs still missing, which describeRanges()
 * makes readable.
 */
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

// Single quotes keep the shell from expanding anything inside. A quote in the text closes the
// string, adds an escaped quote and opens it again, so it's becomes 'it'\''s'.
std::string shellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

int maxArraySize(std::string_view config) {
  constexpr std::string_view key = "MaxArraySize";
  for (std::size_t start = 0; start < config.size();) {
    std::size_t end = config.find('\n', start);
    if (end == std::string_view::npos) end = config.size();
    std::string_view line = config.substr(start, end - start);
    start = end + 1;
    const std::size_t at = line.find_first_not_of(" \t");
    // A longer name that begins with the key passes here, but is dropped below because no equals
    // sign follows the key.
    if (at == std::string_view::npos || line.substr(at, key.size()) != key) continue;
    line.remove_prefix(at + key.size());
    const std::size_t equals = line.find_first_not_of(" \t");
    if (equals == std::string_view::npos || line[equals] != '=') continue;
    line.remove_prefix(equals + 1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.remove_suffix(1);
    long long value = 0;
    // Nine digits at most keep the value within int. An empty, longer or non-numeric value ends
    // the search with 0, without trying later lines.
    if (line.empty() || line.size() > 9) return 0;
    for (char c : line) {
      if (c < '0' || c > '9') return 0;
      value = value * 10 + (c - '0');
    }
    return static_cast<int>(value);
  }
  return 0;
}

// 2500 runs give 3 tasks. With a limit of 1001, 2000000 runs would want 2000 tasks but get 1000,
// as indices start at 1 and must stay below the limit. There is at least one task, even for no
// runs.
int defaultTaskCount(long long runs, int maxArraySize) {
  const long long byRuns = std::max(1LL, (runs + 999) / 1000);
  const long long allowed = std::max(1, maxArraySize - 1);
  return static_cast<int>(std::min(byRuns, allowed));
}

// Needs cpus above zero, since it divides by it. 100000 runs on 8 cores take 12500 s, rounded up
// to 209 minutes and written "0-03:29:00".
std::string defaultTaskTime(long long runs, int cpus) {
  const long long seconds = std::max(600LL, (runs + cpus - 1) / cpus);
  const long long minutes = (seconds + 59) / 60;
  char text[32];
  std::snprintf(text, sizeof text, "%lld-%02lld:%02lld:00", minutes / 1440, minutes / 60 % 24, minutes % 60);
  return text;
}

std::string slurmScript(const SlurmJob& job) {
  // Only the path is formed here; Slurm does not create the directory of an output file, so it has
  // to exist before the tasks start.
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
  // Options go in as given, unquoted, and must come before the set-up lines: sbatch stops reading
  // #SBATCH lines at the first command.
  for (const std::string& option : job.sbatchOptions) script << "#SBATCH " << option << "\n";
  if (!job.setup.empty()) {
    script << "# The site's set-up (--setup):\n" << job.setup;
    // Without this newline the exec line would be joined to the last set-up line.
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
  // With `most` 2, the ranges 3-7, 12-12 and 40-41 give "3-7, 12, ...".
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
  // For its runs and outcome names only: the copy's relative paths (a
  // distance's target file) are the original's, not OUTDIR's.
  const Design design = readDesign(designFile, {}, DesignUse::pointsOnly);
  CollectReport report;
  report.runs = runCount(design);

  RunSet recorded(report.runs);
  ResultWriter writer(outDir, design, recorded);
  report.notes = writer.notes();
  std::vector<fs::path> parts;
  if (fs::is_directory(outDir / ensembleFiles::parts))
    for (const fs::directory_entry& entry : fs::directory_iterator(outDir / ensembleFiles::parts))
      if (entry.is_directory()) parts.push_back(entry.path());
  // Directory iteration has no fixed order; sorting makes the parts merge in the same order each
  // time.
  std::sort(parts.begin(), parts.end());
  for (const fs::path& part : parts) {
    ++report.parts;
    // Only runs whose record in the part is whole: a run with a torn status
    // line or rows missing stays missing, to be collected once mended or
    // run again.
    report.added += writer.recordWholeRunsOf(part, design, recorded, report.notes);
  }
  writer.close();
  report.recorded = recorded.size();
  for (int run = 1; run <= report.runs; ++run) {
    if (recorded.contains(run)) continue;
    // A missing run right after the last range extends it, otherwise it opens a new one. If 1, 2
    // and 5 of 6 runs are recorded, the ranges are 3-4 and 6-6. Going upward through the runs
    // keeps the ranges sorted and apart.
    if (!report.missing.empty() && report.missing.back().second == run - 1) {
      report.missing.back().second = run;
    } else {
      report.missing.emplace_back(run, run);
    }
  }
  writeSummary(outDir, design, report.runs, -1);
  return report;
}
