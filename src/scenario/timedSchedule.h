// The changes that wait for a later year: the run's schedule made of them,
// and the ones a recorded run keeps in its changes.txt, which a run of that
// directory makes again.
#pragma once

#include <string>
#include <vector>

#include "run/timedChanges.h"
#include "scenario/changes.h"

// One entry for each input of each timed change, in the order given.
std::vector<TimedChange> timedChangesOf(const std::vector<Change>& changes);

// The timed changes of the changes.txt in `directory` ("" the working
// directory); none when there is no such file or it is not the record of a
// run. Throws ScenarioError as parseScenarioText.
std::vector<Change> recordedTimedChanges(const std::string& directory);

// "worldsim: warning: ..." lines for the values that timed changes set
// outside their range (a scale's value is known only in its year).
std::vector<std::string> timedRangeWarnings(const std::vector<Change>& changes);

// Whether a timed change of `input` is a shock to a value the model evolves.
bool isShock(const NamedInput& input);
