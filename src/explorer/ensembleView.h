// An ensemble's output directory as the explorer shows it: its design and
// runs, the fan bands of its kept series, the analysis's sensitivity and
// discovery tables, and the changes that make one of its runs again.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "explorer/scenarioRuns.h"
#include "scenario/changedWorld.h"

// The factors, each run with its values and status, the outcomes, the
// series data.csv keeps, and the rows of sensitivity.csv,
// discovery_box.csv and discovery_trajectory.csv when the analysis wrote
// them. Throws std::runtime_error (a file missing or not an ensemble's).
nlohmann::json ensembleOverview(const std::filesystem::path& directory);

// The fan of `variable` of `country` ("world" for world values) over the
// completed runs: years, each of fanQuantiles by year, runs by year.
nlohmann::json ensembleFan(const std::filesystem::path& directory, const std::string& variable,
                           const std::string& country);

// The changes that make run `run` of the ensemble of `world` again, as
// worldsim-ensemble makes them. Throws std::runtime_error when the ensemble
// was made of another world or applies scenario files, or has no such run.
std::vector<ChangeRequest> designPointChanges(const std::filesystem::path& directory, long run,
                                              const ChangedWorld& world);
