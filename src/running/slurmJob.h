// The Slurm job array of an ensemble: an sbatch script whose array tasks
// each run their share of the design into the shared output directory, and
// the merging of the shares once they are done.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct SlurmJob {
  std::filesystem::path ensembleProgram, worldsim, design, outDir;  // absolute; worldsim empty: in process
  int tasks = 1;
  int cpusPerTask = 1;
  std::string partition;  // empty: the cluster's default
  std::string time;       // sbatch --time of one task
  std::vector<std::string> sbatchOptions;
  std::string setup;      // shell lines run before the task (module load ...)
};

// Slurm's own MaxArraySize, taken when the cluster's cannot be read: task
// indices run from 0 to one less than it.
inline constexpr int slurmDefaultMaxArraySize = 1001;

// The MaxArraySize that the text of `scontrol show config` gives
// ("MaxArraySize = 40001"); 0 when it gives none that reads as a count.
int maxArraySize(std::string_view config);

// Array tasks for `runs` runs when none are asked for: about 1000 runs each,
// but no more tasks than an array 1 .. maxArraySize - 1 holds (then more
// runs a task).
int defaultTaskCount(long long runs, int maxArraySize = slurmDefaultMaxArraySize);

// A generous time limit for a task of `runs` runs on `cpus` cores: a second
// a run (worldsim takes some tens of milliseconds), at least ten minutes,
// as sbatch's D-HH:MM:SS.
std::string defaultTaskTime(long long runs, int cpus);

// `text` quoted for the shell.
std::string shellQuoted(const std::string& text);

// The text of the sbatch script. Its tasks run the design as the output
// directory keeps it (OUTDIR/design.toml, its relative paths taken from the
// directory of the design file it was made from): an edit of that file while
// the job waits changes nothing.
std::string slurmScript(const SlurmJob& job);

struct CollectReport {
  long long runs = 0;                // of the design
  long long recorded = 0;            // in the merged files
  long long added = 0;               // by this collect, from the parts
  int parts = 0;                     // part directories read
  std::vector<std::pair<int, int>> missing;  // ranges of runs not recorded, first to last
  std::vector<std::string> notes;    // records left out as not whole
};

// Adds the runs of every parts/I-of-N/ directory that the output
// directory's own status.csv, outcomes.csv and data.csv lack, and writes
// its summary.txt. Collecting again adds nothing twice.
CollectReport collectParts(const std::filesystem::path& outDir);

// "3-7, 12, 40-41" for the first `most` ranges, with "..." after them.
std::string describeRanges(const std::vector<std::pair<int, int>>& ranges, std::size_t most = 20);
