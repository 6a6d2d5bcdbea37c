// What a run with an output directory of its own records there: the
// effective input files and changes.txt, the list of changes applied, so
// that running that directory again with no options repeats the run.
#pragma once

#include <string>
#include <vector>

#include "run/runFiles.h"
#include "scenario/effectiveWorld.h"

// The text of changes.txt: the changes in the order applied, in the
// scenario file format, then the values that differ from the world read.
std::string changesRecord(const std::vector<Change>& changes, const EffectiveWorld& world,
                          const std::string& inDirectory, const std::string& outDirectory);

// Creates `outDirectory` if missing and writes input.txt, inpop.txt and
// changes.txt into it, claimed into `outputLock`. Stops with RunError 3, 5
// or 101 when that fails.
void writeRecordedWorld(DirectoryLock& outputLock, const std::string& outDirectory,
                        const EffectiveWorld& world, const std::string& record);
