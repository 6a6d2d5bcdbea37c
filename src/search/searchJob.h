// A search or calibration as one Slurm job: an sbatch script that runs it
// on one node with all the cores it asks for, resuming it when requeued.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct SearchJob {
  std::string command;  // "search" or "calibrate"
  std::filesystem::path ensembleProgram, design, outDir;  // absolute
  int cpus = 1;
  std::string partition;  // empty: the cluster's default
  std::string time;       // sbatch --time
  std::vector<std::string> sbatchOptions;
  std::string setup;      // shell lines run first (module load ...)
};

// The script's text: the design file as given (a resume refuses it once it
// differs from OUTDIR/design.toml), its log in OUTDIR/slurm/.
std::string searchJobScript(const SearchJob& job);
