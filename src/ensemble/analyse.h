// The `analyse` subcommand of worldsim-ensemble: sensitivity measures and
// charts of a finished ensemble's output directory.
#pragma once

#include <functional>

#include <CLI/CLI.hpp>

// Adds the options of `analyse` to its subcommand and returns what runs it
// once the command line has been parsed; that function returns the exit code.
std::function<int()> addAnalyseCommand(CLI::App& command);
