// How one variant of a design is run and what is kept of it. The worker
// processes of the runner call an evaluator, one variant at a time.
#pragma once

#include "designs/evaluatedRun.h"
#include "designs/sampling.h"

class Evaluator {
 public:
  virtual ~Evaluator() = default;
  // Runs `variant` to its end (completed or stopped) and returns its record.
  // A fault that is no result of the run (the runner's own) is thrown.
  virtual EvaluatedRun evaluate(const Variant& variant) = 0;
};
