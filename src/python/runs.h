// The runs of the module _worldsim: a world's run in the calling thread,
// the interpreter free meanwhile, its stop returned as a value.
#pragma once

#include <pybind11/pybind11.h>

void defineRuns(pybind11::module_& module);
