// The fourteen files of a run: twelve reports written and two inputs read.
#pragma once

#include <span>
#include <string>

#include "model/inputFile.h"
#include "reports/reportFile.h"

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
  InputFile inputFile;      // input.txt
  InputFile inpopFile;      // inpop.txt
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
// `outDirectory` is created first, then locked for this process: another
// run writing there stops this one with 5 before anything is touched. A
// report or other output whose name is a symbolic link, a FIFO, a device or
// an input under another name is refused with 5 before any file is emptied.
// Stops with 3 or 5 when the directory or a file cannot be created, 2 when
// an input does not exist (and as loadInputFile says).
void openRunFiles(RunFiles& files, const std::string& inDirectory = "",
                  const std::string& outDirectory = "", std::span<const OutputFile> others = {});

// Creates `directory` ("" for the working directory) and its parents where
// missing, stopping with 3 or 5 (or 101) when that fails, then takes an
// exclusive lock on it, held until the process ends or claims another one;
// stops with 5 when another process holds it. Where the file system has no
// locks the run goes on without one. openRunFiles claims its output
// directory; whatever writes into the directory before must claim it first.
void claimOutputDirectory(const std::string& directory);

// `name` inside `directory` ("" for the working directory: `name` itself).
std::string pathIn(const std::string& directory, const std::string& name);

// Writes out and closes every report; stops with 101 when that fails.
void closeRunFiles(RunFiles& files);

// For a run that is stopping: writes out what every open report holds and
// cuts each back to its last whole line, ignoring failures.
void keepWholeReportLines(RunFiles& files);
