// Many runs of the module _worldsim: worlds run side by side on threads of
// their own, the interpreter free meanwhile, and the outcomes kept of each.
#pragma once

#include <pybind11/pybind11.h>

void defineManyRuns(pybind11::module_& module);
