// The run of a changed world in a directory of its own, which first
// receives the effective input files and changes.txt: the one way the
// program, the Python package and the ensemble make such a run.
#pragma once

#include <functional>
#include <span>
#include <string>

#include "run/runWorld.h"
#include "scenario/effectiveWorld.h"

// A world to run with its record: the effective world and the text of its
// changes.txt.
struct RecordedWorld {
  EffectiveWorld world;
  std::string record;
};

// Makes the recorded world (`record`), writes its input files and
// changes.txt into `directory` (created when missing and claimed into
// `files.outputLock`), opens the reports and `others` there, and runs the
// effective world, its inputs named as the files recorded, each observer
// shown it. A RunError of making, writing or opening is the run's stop,
// before any report is touched when the record fails; a ScenarioError (a
// change refused, a record too large) is thrown before anything is written.
// `files` are the caller's (its console and the lock, held on return);
// `stop` as in RunOutput.
RunOutcome runRecordedWorld(RunFiles& files, const std::function<RecordedWorld()>& record,
                            const std::string& directory, Observers observers = {},
                            std::span<const OutputFile> others = {}, const StopRequest* stop = nullptr);
