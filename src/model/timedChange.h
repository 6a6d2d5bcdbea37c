// A change of one input value that waits for a later year than the first:
// made by the run at the start of its years, as a step or along a line.
#pragma once

#include "model/inputTable.h"

struct TimedChange {
  InputSection section;
  int country;   // 1..7; 0 for the world section
  int index;     // in inputsOf(section)
  bool scales;   // multiply the value in force before firstYear by `number`, else set it
  double number;
  int firstYear, lastYear;  // equal for a step; else the value moves in a line and
                            // reaches its target in lastYear
};
