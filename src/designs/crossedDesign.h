// The runs of a design that crosses its uncertainties with its levers: each
// sampled scenario under each sampled or listed policy.
#pragma once

#include <vector>

#include "designs/design.h"
#include "designs/sampling.h"

// The design of the uncertainties alone (the scenarios) and of the levers
// alone (the sampled policies, drawn with seed + 1), as plain designs.
Design scenarioDesign(const Design& crossed);
Design policyDesign(const Design& crossed);

// Scenarios times policies. Run (s - 1) M + p is scenario s under policy p
// (M policies): its block is s and its point p; its values the scenario's
// and then the policy's.
long long crossedRunCount(const Design& crossed);
