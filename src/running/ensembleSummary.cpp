// summary.txt: what became of the runs of an ensemble (or of one part).
#include <cstdio>
#include <map>
#include <sstream>

#include "running/ensembleDirectory.h"
#include "running/fileText.h"
#include "designs/sampling.h"
#include "model/runError.h"

namespace fs = std::filesystem;

namespace {

// "37 (2), 41, 80": the years of the stopped runs of one error number, with
// how many stopped in each when more than one.
std::string yearList(const std::map<int, int>& years) {
  std::string text;
  for (const auto& [year, count] : years) {
    if (!text.empty()) text += ", ";
    // Year 0 is how writeSummary files a stop that has no year. The map is sorted, so it comes
    // first: {0: 1, 37: 2, 41: 1} gives "no year, 37 (2), 41".
    text += year > 0 ? std::to_string(year) : "no year";
    if (count > 1) text += " (" + std::to_string(count) + ")";
  }
  return text;
}

}  // namespace

void writeSummary(const fs::path& directory, const Design& design, long long expectedRuns, double wallSeconds) {
  std::map<std::string, long long> byStatus;
  std::map<int, long long> stoppedByError;
  std::map<int, std::map<int, int>> stoppedYears;
  // Sized by the whole design even for a part, whose rows carry the design's own run numbers.
  RunSet runs(runCount(design));
  long long warned = 0;  // completed runs with an input outside its range
  double runSeconds = 0;
  const fs::path status = directory / ensembleFiles::status;
  if (fs::exists(status)) {
    forEachFileLine(status, [&](std::string_view line, std::uint64_t, bool whole) {
      // A last line without its line end may be cut in the middle of a field and still read as a
      // row, so it is not counted.
      if (!whole) return;
      const std::optional<StatusRow> row = parseStatusLine(line);
      // Only the first readable row of a run counts; a second one would otherwise add to the
      // totals and the seconds twice.
      if (!row || !runs.insert(row->run)) return;
      ++byStatus[row->status];
      runSeconds += row->seconds;
      // A completed run has a message only when its inputs drew warnings, as ModelEvaluator fills
      // it.
      if (row->status == "completed" && !row->message.empty()) ++warned;
      // A stopped row without an exit code stays in the "stopped" total but appears under no error
      // number.
      if (row->status == "stopped" && row->exitCode) {
        ++stoppedByError[*row->exitCode];
        ++stoppedYears[*row->exitCode][row->year.value_or(0)];
      }
    });
  }
  std::ostringstream text;
  text << "ensemble of " << design.file.filename().string() << ": " << samplingName(design.sampling)
       << " sampling of " << design.factors.size() << (design.factors.size() == 1 ? " factor" : " factors")
       << ", seed " << design.seed << "\n";
  text << "runs recorded: " << runs.size() << " of " << expectedRuns << "\n";
  // Indexing byStatus makes a missing entry 0, so each of the four kinds gets its line even when
  // no run ended that way.
  for (const std::string kind : {"completed", "stopped", "timeout", "crashed"}) {
    text << "  " << kind << ": " << byStatus[kind] << "\n";
    if (kind == "completed" && warned > 0)
      text << "    with an input outside its range: " << warned << " (status.csv says which)\n";
    if (kind != "stopped") continue;
    for (const auto& [error, count] : stoppedByError)
      text << "    error " << error << " (" << errorDescription(error) << "): " << count << ", in year "
           << yearList(stoppedYears[error]) << "\n";
  }
  if (expectedRuns > static_cast<long long>(runs.size()))
    text << "runs missing: " << expectedRuns - static_cast<long long>(runs.size()) << "\n";
  // snprintf cuts what does not fit, the line end first, so a longer text here needs a larger
  // buffer.
  char seconds[112];
  if (wallSeconds >= 0) {
    std::snprintf(seconds, sizeof seconds, "time: %.1f s of run time in all; %.1f s of wall-clock time in the last session\n",
                  runSeconds, wallSeconds);
  } else {
    std::snprintf(seconds, sizeof seconds, "time: %.1f s of run time in all\n", runSeconds);
  }
  text << seconds;
  writeWholeFile(directory / ensembleFiles::summary, text.str());
}
