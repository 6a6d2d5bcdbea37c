// The short account of a run printed after `make run`: the years run and,
// per country, GDP per head and population in the first, middle and last year.
#pragma once

#include <string>

#include "reportTool/runReports.h"

// The years shown are 1, 50 and 102, or the last year the run reached when
// it stopped earlier. Values as the reports write them.
std::string runSummary(const Run& run);
