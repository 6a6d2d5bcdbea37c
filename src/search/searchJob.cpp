/*
 * Writes the sbatch script in the order Slurm needs: the #SBATCH lines first, since sbatch stops
 * reading them at the first command, then the site's set-up, then the program itself.
 */
#include "search/searchJob.h"

#include <sstream>

#include "running/slurmJob.h"

std::string searchJobScript(const SearchJob& job) {
  std::ostringstream script;
  script << "#!/bin/sh\n"
         << "# worldsim-ensemble " << job.command << " of " << job.design.string() << " on one node of " << job.cpus
         << " cores,\n# into " << job.outDir.string() << "; requeued, it goes on where it stopped.\n"
         << "#SBATCH --job-name=worldsim-" << job.command << "\n"
         << "#SBATCH --ntasks=1\n"
         << "#SBATCH --cpus-per-task=" << job.cpus << "\n"
         << "#SBATCH --time=" << job.time << "\n"
         << "#SBATCH --output=" << (job.outDir / "slurm" / (job.command + "-%j.out")).string() << "\n";
  if (!job.partition.empty()) script << "#SBATCH --partition=" << job.partition << "\n";
  for (const std::string& option : job.sbatchOptions) script << "#SBATCH " << option << "\n";
  if (!job.setup.empty()) {
    script << "# The site's set-up (--setup):\n" << job.setup;
    // Without a closing newline the exec below would be joined to the last line of the set-up.
    if (job.setup.back() != '\n') script << "\n";
  }
  // exec replaces the shell, so signals to it reach the program directly. With 8 cpus, `-j` takes
  // Slurm's own count if set, otherwise 8.
  script << "exec " << shellQuoted(job.ensembleProgram.string()) << " " << job.command << " "
         << shellQuoted(job.design.string()) << " " << shellQuoted(job.outDir.string()) << " --resume -j \"${SLURM_CPUS_PER_TASK:-"
         << job.cpus << "}\"\n";
  return script.str();
}
