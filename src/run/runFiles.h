// The files of a run: the twelve reports written, and the inputs read
// (RunInputs), with the run's console and the lock on its output directory.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "model/inputFile.h"
#include "model/timedChange.h"
#include "model/worldTexts.h"
#include "reports/console.h"
#include "reports/reportFile.h"

// An exclusive lock on an output directory, held while the object lives or
// until it claims another directory.
class DirectoryLock {
 public:
  DirectoryLock() = default;
  ~DirectoryLock();
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

  // Leaves the lock held until the process ends (its descriptor is then
  // closed by the exit, never by a call that could fail).
  void holdUntilExit() { descriptor = -1; }

  int descriptor = -1;  // of the directory locked, -1 for none
};

// What a run reads: the two input files, the values given in place of
// theirs, and the changes in later years.
struct RunInputs {
  InputFile inputFile;      // input.txt
  InputFile inpopFile;      // inpop.txt
  std::vector<StartValue> startValues;    // given in place of the inputs' values
  std::vector<TimedChange> timedChanges;  // the world's changes in later years
};

// What a run writes, with what it reads beside.
struct RunFiles {
  ReportFile fdiFile;       // FDI.txt
  ReportFile supDmndFile;   // sup_dmnd.txt
  ReportFile gdpFile;       // gdp.txt
  ReportFile pricesFile;    // prices.txt
  ReportFile stocksFile;    // stocks.txt
  ReportFile welfareFile;   // welfare.txt
  ReportFile popratesFile;  // poprates.txt
  ReportFile popDataFile;   // pop_data.txt
  ReportFile investRFile;   // investR.txt
  ReportFile investMFile;   // investM.txt
  ReportFile investPFile;   // investP.txt
  ReportFile migrantsFile;  // migrants.txt
  RunInputs inputs;
  Console console;          // the progress lines
  DirectoryLock outputLock; // of the directory the reports are in
};

// A file a run writes into its output directory, with its name there: a
// report, or another file written beside the reports (as the data file).
struct OutputFile {
  ReportFile* file;
  const char* name;  // inside the output directory
};

// Creates the twelve reports empty (replacing older files), in their fixed
// order, then the `others`, in `outDirectory`, then reads the two inputs
// from `inDirectory`; "" stands for the working directory. A missing
// `outDirectory` is created first, then locked for this run (`outputLock`):
// another run writing there stops this one with 5 before anything is touched. A
// report or other output whose name is a symbolic link, a FIFO, a device, an
// input under another name or a file with other hard links is refused with 5
// before any file is emptied.
// Stops with 3 or 5 when the directory or a file cannot be created, 2 when
// an input does not exist (and as loadInputFile says).
void openRunFiles(RunFiles& files, const std::string& inDirectory = "",
                  const std::string& outDirectory = "", std::span<const OutputFile> others = {});

// The same with the inputs given as texts (named input.txt and inpop.txt in
// messages) instead of read from a directory.
void openRunFiles(RunFiles& files, const WorldTexts& world, const std::string& outDirectory,
                  std::span<const OutputFile> others = {});

// For a run whose reports go nowhere: each report takes its text and drops
// it; the inputs are the texts of `world`.
void openDiscardingRunFiles(RunFiles& files, const WorldTexts& world);

// Creates `directory` ("" for the working directory) and its parents where
// missing, stopping with 3 or 5 (or 101) when that fails, then takes an
// exclusive lock on it into `lock` (nothing when `lock` holds it already);
// stops with 5 when another run, of this process or another, holds it.
// Where the file system has no locks the run goes on without one.
// openRunFiles claims its output directory; whatever writes into the
// directory before must claim it first, with the run's lock.
void claimOutputDirectory(DirectoryLock& lock, const std::string& directory);

// Stops with 5, as openRunFiles would, when a report of `directory` is a
// symbolic link, not a regular file or a file with other hard links; reads
// only, so that what a run writes before its reports can wait for this.
void refuseUnwritableReports(const std::string& directory);

// `name` inside `directory` ("" for the working directory: `name` itself).
std::string pathIn(const std::string& directory, const std::string& name);

// Writes out and closes every report; stops with 101 when that fails.
void closeRunFiles(RunFiles& files);

// For a run that is stopping: writes out what every open report holds and
// cuts each back to its last whole line, ignoring failures.
void keepWholeReportLines(RunFiles& files);
