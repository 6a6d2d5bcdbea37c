// The run library: one whole run of a world inside the calling process,
// returning how it ended. Runs on several threads at once are independent.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "model/worldTexts.h"
#include "run/runFiles.h"
#include "run/runObserver.h"
#include "run/stopRequest.h"

// Why and where a run stopped.
struct RunStop {
  int number = 0;       // the error number: the program's exit code
  int year = 0;         // the year the run was in; 0 before the first
  std::string routine;  // the step it was in ("" for none), as in the message
  int country = 0;      // 1..7 (rich1 .. poor2); 0 for none
  // "description (detail)": what the program prints after "Runtime error N: ".
  std::string message;
};

struct RunOutcome {
  std::optional<RunStop> stop;  // empty: the run completed
  bool completed() const { return !stop.has_value(); }
};

// "Runtime error N: " and the message: the program's line on standard error.
std::string stopLine(const RunStop& stop);

// Where a run's twelve reports and its progress lines go, and what may ask
// it to stop.
struct RunOutput {
  // The directory the reports are written into, created when missing ("" is
  // the working directory); none: the reports are made and dropped.
  std::optional<std::string> reportDirectory;
  bool console = false;  // the progress lines on standard output
  // Asks the run to stop at the start of its next year (130 or 143, as the
  // cause says); none: it runs to its end.
  const StopRequest* stop = nullptr;
};

// Runs the world of the two texts: years 1 to 102, each observer shown the
// state at each RunMoment. Every failure is a stop: the arithmetic faults
// (200, 205, 207) at the first faulting operation, the input errors (106,
// 205), the report directory's and files' errors (3, 4, 5, 101) and running
// out of memory (203); a stopped run has written out the report lines and
// console lines before the stop, and the calling thread is ready for the
// next run. The caller's floating-point environment is as it was on return.
RunOutcome runWorld(const WorldTexts& world, const RunOutput& output = {},
                    Observers observers = {});

// The same for the world of the directory `inDirectory` ("" the working
// directory), as the program reads it: the report directory is claimed and
// the reports made before the inputs are read (a missing input is 2).
RunOutcome runWorldIn(const std::string& inDirectory, const RunOutput& output = {},
                      Observers observers = {});

// The same for a run whose files are open already (openRunFiles or
// openDiscardingRunFiles): on completion the reports are closed. A stop
// leaves the reports cut back to their last whole line, and leaves the other
// outputs (those of the observers) to their owner.
// `stop` as in RunOutput.
RunOutcome runWorld(RunFiles& files, Observers observers = {}, const StopRequest* stop = nullptr);

// The same for the files that `open` opens first (into `files`, which the
// caller keeps, with the lock on their directory): a failure of `open` is a
// stop before the first year, as the failures of the run are.
RunOutcome runWorld(RunFiles& files, Observers observers, const std::function<void(RunFiles&)>& open,
                    const StopRequest* stop = nullptr);
