// The charts of a search, drawn by gnuplot as PNG and SVG: the
// non-dominated policies in parallel coordinates, the trade-off of the first
// two objectives, and the hypervolume per generation.
#pragma once

#include <filesystem>
#include <vector>

#include "search/policyRuns.h"
#include "search/searchFiles.h"

// Draws them into `target` (OUTDIR/charts), replacing earlier ones once
// all are drawn. Throws std::runtime_error.
void drawSearchCharts(const std::filesystem::path& target, const SearchDesign& design,
                      const std::vector<EvaluatedPolicy>& policies, const std::vector<GenerationEnd>& ends,
                      const std::vector<double>& reference);
