// Placeholder for the `analyse` subcommand until the analysis is built:
// it accepts an output directory and says that nothing is there yet.
#include "ensemble/analyse.h"

#include <cstdio>
#include <memory>
#include <string>

std::function<int()> addAnalyseCommand(CLI::App& command) {
  auto outDir = std::make_shared<std::string>();
  command.add_option("OUTDIR", *outDir, "ensemble output directory")->required();
  return [] {
    std::fputs("worldsim-ensemble: analyse: not built yet\n", stderr);
    return 1;
  };
}
