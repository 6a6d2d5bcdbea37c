// The run itself: reads the inputs into the model state, sets the world's
// starting state and runs the years 1 to 102, each as the same fixed
// sequence of steps.
#pragma once

#include "run/runFiles.h"
#include "run/runObserver.h"

// `observer`, when given, is shown the state at each RunMoment.
void runSimulation(RunFiles& files, RunObserver* observer = nullptr);
