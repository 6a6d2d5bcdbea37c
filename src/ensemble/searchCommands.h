// The `search` and `calibrate` subcommands of worldsim-ensemble: a robust
// search of policies, and the fitting of inputs to target series.
#pragma once

#include <functional>

#include <CLI/CLI.hpp>

// Exit codes beyond 0 (done), 1 (an error while running or writing) and
// notAnEnsembleExit (--resume of a directory without a search): 64 for a
// bad command line or design, found before anything runs, and 130 when
// interrupted (the runs made are kept; continue with --resume).
inline constexpr int searchInterruptedExit = 130;

// A time limit's check: a number of seconds above 0 and at most 1e9 (not
// nan, inf or 0, which the range checks of CLI11 let through).
CLI::Validator positiveSeconds();

// Each adds its options to its subcommand and returns what runs it once the
// command line has been parsed; that function returns the exit code.
std::function<int()> addSearchCommand(CLI::App& command);
std::function<int()> addCalibrateCommand(CLI::App& command);
