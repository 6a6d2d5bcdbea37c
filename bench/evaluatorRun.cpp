// One variant of an ensemble run by the ensemble runner's in-process
// evaluator, as a worker of worldsim-ensemble runs it: the first variant of
// the design file named on the command line, its results (and the reports
// the design keeps) under the directory named second. Not a benchmark:
// tools/benchInstructions.sh counts its instructions beside the program's
// (worldsim-ensemble itself cannot run under valgrind, whose long doubles
// are too short for the analysis's tables of Boost). Exit code 0 when the
// run completes.
#include <cstdio>
#include <filesystem>

#include "designs/design.h"
#include "designs/sampling.h"
#include "running/modelEvaluator.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: bench_evaluator_run DESIGN RESULTS_DIRECTORY\n");
    return 2;
  }
  const Design design = readDesign(argv[1]);
  std::filesystem::create_directories(argv[2]);
  ModelEvaluator evaluator(design, argv[2]);
  const EvaluatedRun run = evaluator.evaluate(makeVariants(design).front());
  return run.result.status == RunEnd::completed ? 0 : 1;
}
