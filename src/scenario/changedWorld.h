// A world read from its directory and changed in memory, change after
// change: what a library user holds between reading a world and running it.
#pragma once

#include <string>
#include <vector>

#include "scenario/changes.h"
#include "scenario/effectiveWorld.h"

struct ChangedWorld {
  std::string directory;        // where it was read ("" the working directory)
  WorldTexts read;              // the two files as read
  std::vector<Change> changes;  // every change made since, in order
  WorldTexts texts;             // the two files with the changes made
  WorldTexts run;               // what a run takes: the files read with the changed values typed
};

// Loads input.txt and inpop.txt of `directory` without reading their values
// (a value that is not a number stops the run that reads it, as it would
// the program's), and the changes in later years of a recorded run's
// changes.txt, which its run makes again; RunError 2, 3, 4, 5 or 100 as for
// a run, ScenarioError for a changes.txt that cannot be read.
ChangedWorld readChangedWorld(const std::string& directory);

// `world` with `more` made after its own changes, exactly as the program
// makes them all in one run; `warnings` receives the range warnings of the
// values `more` changed or sets in later years. Throws ScenarioError as
// applyChanges (and 64 for a recorded run with changes in later years, as
// the program refuses it), RunError 106 for a value of the world that is not
// a number.
ChangedWorld withChanges(const ChangedWorld& world, const std::vector<Change>& more,
                         std::vector<std::string>& warnings);

// The world read with every change made: its texts, its values and the
// values that differ from the world read.
EffectiveWorld effectiveWorld(const ChangedWorld& world);
