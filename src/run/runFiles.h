// The fourteen files of a run: twelve reports written and two inputs read.
#pragma once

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
