// The ensemble's analysis for Python: the command line's analyse, bound.
#pragma once

#include <pybind11/pybind11.h>

void defineAnalysis(pybind11::module_& module);
