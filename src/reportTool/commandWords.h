// The command lines of the tools with subcommands (worldsim-report,
// worldsim-ensemble): what to say of a first word that names none.
#pragma once

#include <CLI/CLI.hpp>

#include <string>

// The message for a first word that names no command (a misspelt one), where
// the parser would only say that a command is missing; empty otherwise.
std::string unknownCommand(CLI::App& app, int argc, char** argv);
