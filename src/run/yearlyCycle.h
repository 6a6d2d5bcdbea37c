// The run itself: reads the inputs into the model state, sets the world's
// starting state and runs the years 1 to 102, each as the same fixed
// sequence of steps.
#pragma once

#include "run/modelState.h"
#include "run/runFiles.h"
#include "run/runObserver.h"
#include "run/stopRequest.h"

// Runs the world of `files` in `state` (fresh; the caller owns it, large as
// it is, so that nothing of the run is lost to a stop). The reports and the
// console lines of `files` are written by the run's own ReportWriter; then
// each of `observers` is shown the state at each RunMoment it watches. Errors are thrown as RunError; an
// arithmetic fault traps, so call it inside runWithArithmeticStops (the run
// library, runWorld.h, does). The run stops at the start of a year when
// `stop` (none: never) has been requested.
void runSimulation(ModelState& state, RunFiles& files, Observers observers = {},
                   const StopRequest* stop = nullptr);
