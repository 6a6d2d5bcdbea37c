// The `outcomes` subcommand of worldsim-ensemble: outcomes of the outcome
// language computed afterwards from the series an ensemble kept in data.csv.
#pragma once

#include <functional>

#include <CLI/CLI.hpp>

// Adds the options of `outcomes` to its subcommand and returns what runs it
// once the command line has been parsed; that function returns the exit
// code: 0 done, 4 OUTDIR holds no ensemble data, 64 a bad expression or one
// of a variable data.csv does not keep.
std::function<int()> addOutcomesCommand(CLI::App& command);
