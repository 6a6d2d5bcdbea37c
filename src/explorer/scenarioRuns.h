// A scenario of the explorer's world run in process: its changes read as the
// command line reads --set and --scale, values outside their range refused
// before the run, the run bounded in time, every variable kept in memory.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "data/variableCollector.h"
#include "run/runWorld.h"
#include "scenario/changedWorld.h"
#include "scenario/changes.h"

// One change as the page sends it: `argument` is what --set or --scale takes
// ("poor1.educationShare=0.06@20").
struct ChangeRequest {
  ChangeKind kind = ChangeKind::set;
  std::string argument;
};

// A scenario that cannot be run: a change the command line would refuse, or
// a value outside its range. The message says why (with the range).
struct ScenarioRefusal : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The world of `base` with `requests` made in order. Throws ScenarioRefusal.
ChangedWorld scenarioWorld(const ChangedWorld& base, const std::vector<ChangeRequest>& requests);

// The scenario file that `worldsim --in DIRECTORY --scenario FILE` replays as
// the changes of `world`.
std::string scenarioFileText(const ChangedWorld& world);

// Runs `world` (nothing written) with `collector` watching; a run that takes
// longer than `seconds` stops with error 143 at the next planning pass or
// year end.
RunOutcome runBounded(const ChangedWorld& world, VariableCollector& collector, double seconds);

// The data of a run as data.csv holds it: year,country,variable,value.
std::string dataCsv(const VariableCollector& collector);
