// The changes that wait for a later year: the run's schedule made of them,
// and the ones a recorded run keeps in its changes.txt, which a run of that
// directory makes again.
#pragma once

#include <string>
#include <vector>

#include "run/timedChanges.h"
#include "scenario/changes.h"

// Changes apply in the order given, and a later change replaces what earlier
// ones say for every year it covers: from its first year to the end of the
// run (a path holds its target after its last year). The run cuts a timed
// change short where a later timed one starts; a later change of the
// starting world replaces it whole.

// The first year from which a change after changes[at] replaces what it says
// of `input`; finalYear + 1 when none does.
int replacedFrom(const std::vector<Change>& changes, size_t at, const NamedInput* input);

// The timed changes among `changes`, in order, each without the inputs that a
// later change of the starting world replaces (and none left without inputs).
std::vector<Change> standingTimedChanges(const std::vector<Change>& changes);

// One entry for each input of each standing timed change, in the order given.
std::vector<TimedChange> timedChangesOf(const std::vector<Change>& changes);

// The standing timed changes of the changes.txt in `directory` ("" the working
// directory); none when there is no such file or it is not the record of a
// run. Throws ScenarioError as parseScenarioText.
std::vector<Change> recordedTimedChanges(const std::string& directory);

// "worldsim: warning: ..." lines for the values that timed changes set
// outside their range (a scale's value is known only in its year).
std::vector<std::string> timedRangeWarnings(const std::vector<Change>& changes);

// Whether a timed change of `input` is a shock to a value the model evolves
// or sets itself every year.
bool isShock(const NamedInput& input);
