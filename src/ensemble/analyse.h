// The `analyse` subcommand of worldsim-ensemble: sensitivity measures and
// charts of a finished ensemble's output directory.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "analysis/analysisDesign.h"

// Exit codes of `analyse` beyond 0 (done), 1 (an error while writing or
// drawing), 64 (bad command line) and notAnEnsembleExit (OUTDIR lacks an
// ensemble's files or they are malformed).
inline constexpr int usageExit = 64;
inline constexpr int nothingToAnalyseExit = 5;  // no completed run has a value of any outcome; the
                                                // summary saying so is written all the same

// Reads the ensemble in `outDir` laid out by `design`, writes
// sensitivity.csv, sensitivity.txt, with options.discover
// discovery_trajectory.csv and discovery_box.csv, and (with options.charts)
// the charts/ directory, prints the summary on stdout and returns the exit code.
// Throws EnsembleFileError for an ensemble's malformed file,
// DesignLayoutError, or std::runtime_error.
int analyseEnsemble(const std::filesystem::path& outDir, const AnalysisDesign& design, const AnalyseOptions& options);

// Adds the options of `analyse` to its subcommand and returns what runs it
// once the command line has been parsed; that function returns the exit code.
std::function<int()> addAnalyseCommand(CLI::App& command);
