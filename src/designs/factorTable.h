// One factor read from a TOML table of any file that describes factors as
// a design's [[factor]] does (a search's levers and uncertainties).
#pragma once

#include <filesystem>

#include <toml++/toml.h>

#include "designs/design.h"

// Reads and checks `table` as a [[factor]] of `file`. Throws DesignError.
Factor readFactorTable(const toml::table& table, const std::filesystem::path& file);
