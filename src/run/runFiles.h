// The fourteen files of a run: twelve reports written and two inputs read.
#pragma once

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

// Creates the twelve reports empty (replacing older files), in their fixed
// order, in `outDirectory`, then reads the two inputs from `inDirectory`; ""
// stands for the working directory. A missing `outDirectory` is created
// first. Stops with 3 or 5 when the directory or a report cannot be created,
// 2 when an input does not exist.
void openRunFiles(RunFiles& files, const std::string& inDirectory = "",
                  const std::string& outDirectory = "");

// Creates `directory` and its parents where missing; stops with 3 or 5 (or
// 101) when that fails.
void createDirectory(const std::string& directory);

// `name` inside `directory` ("" for the working directory: `name` itself).
std::string pathIn(const std::string& directory, const std::string& name);

// Writes out and closes every report; stops with 101 when that fails.
void closeRunFiles(RunFiles& files);

// Writes out what every open report holds, ignoring failures (used when the
// run is stopping anyway).
void flushRunFilesQuietly(RunFiles& files);
