// The runs of the module _worldsim: a world's run in the calling thread,
// the interpreter free meanwhile, its stop returned as a value.
#pragma once

#include <pybind11/pybind11.h>

#include "run/runWorld.h"

// (number, year, routine, country id or None, message), or None for a run
// that completed.
pybind11::object stopOf(const RunOutcome& outcome);

void defineRuns(pybind11::module_& module);
