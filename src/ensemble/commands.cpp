// Placeholders of the subcommands while the ensemble runner is being built.
#include "ensemble/commands.h"

#include <cstdio>

namespace {
int notBuilt(const char* name) {
  std::fprintf(stderr, "worldsim-ensemble: %s: not built yet\n", name);
  return 1;
}
}  // namespace

int runCommand(const RunOptions&) { return notBuilt("run"); }
int slurmCommand(const SlurmOptions&) { return notBuilt("slurm"); }
int collectCommand(const CollectOptions&) { return notBuilt("collect"); }
