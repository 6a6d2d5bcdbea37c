// The steps of a run with changes before the model starts, and the listing
// of --list-inputs: nothing is written until every change has been read,
// resolved and made.
#pragma once

#include <string>
#include <vector>

#include "run/runFiles.h"
#include "scenario/changedWorld.h"
#include "scenario/changes.h"
#include "scenario/recordedWorldRun.h"
#include "scenario/scenarioError.h"

// Why no change may be made to the recorded run in `inDirectory` that holds
// changes in later years (64).
ScenarioError timedRunRefusal(const std::string& inDirectory);

// Whether a run from `inDirectory` into `outDirectory` records its world
// there (prepareScenarioRun or recordOfChangedWorld, then the run in
// `outDirectory`): a run with changes, and one without into another
// directory that holds input.txt, inpop.txt or changes.txt, which would
// otherwise describe another run than the reports beside them (a run's record
// is then written anew, a world of its own refused).
bool recordsTheRun(bool hasChanges, const std::string& inDirectory, const std::string& outDirectory);

// Reads the world of `inDirectory`, applies `changes`, warns on standard
// error about changed values outside their range, and returns the effective
// world with the text of changes.txt, for runRecordedWorld in `outDirectory`
// (a run of that directory without options repeats the run). Refuses
// (ScenarioError 64) when `outDirectory` is `inDirectory`, or holds input.txt
// or inpop.txt without changes.txt (a world that is not a recorded run), and
// when `inDirectory` is a recorded run with changes in later years (which its
// input files do not hold). Throws ScenarioError or RunError; nothing is
// written.
RecordedWorld prepareScenarioRun(const std::vector<Change>& changes, const std::string& inDirectory,
                                 const std::string& outDirectory);

// As prepareScenarioRun for a world changed in memory: refuses the same
// output directories (ScenarioError 64), and returns the world's effective
// input files and changes.txt.
RecordedWorld recordOfChangedWorld(const ChangedWorld& world, const std::string& outDirectory);

// The --list-inputs text for the world of `inDirectory` with `changes` made;
// warns on standard error about every value outside its range.
std::string listScenarioInputs(const std::vector<Change>& changes, const std::string& inDirectory);
