// What a run with an output directory of its own records there: the
// effective input files and changes.txt, the list of changes applied, so
// that running that directory again with no options repeats the run.
#pragma once

#include <string>
#include <vector>

#include "run/runFiles.h"
#include "scenario/effectiveWorld.h"

// How changes.txt begins: a file that begins otherwise is not a run's record.
inline constexpr const char* changesRecordHeading = "# The changes this run made to the world read from ";

// The line of a scenario file that makes `change`: "NAME = VALUE from 20",
// "NAME *= FACTOR", a country name in quotes.
std::string scenarioLine(const Change& change);

// The text of changes.txt: the changes in the order applied, in the
// scenario file format, then the values that differ from the world read and
// the changes made in later years (those of an evolved value marked as a
// shock).
std::string changesRecord(const std::vector<Change>& changes, const EffectiveWorld& world,
                          const std::string& inDirectory, const std::string& outDirectory);

// Creates `outDirectory` if missing and writes input.txt, inpop.txt and
// changes.txt into it, claimed into `outputLock`. Stops with RunError 3, 5
// or 101 when that fails; before anything is written, with 5 when a report
// there would be refused, and throws ScenarioError 66 when a file would be
// larger than a run reads (so that the directory always describes the
// reports beside its records).
void writeRecordedWorld(DirectoryLock& outputLock, const std::string& outDirectory,
                        const EffectiveWorld& world, const std::string& record);
