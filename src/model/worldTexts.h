// A world as two texts in memory: what input.txt and inpop.txt hold, the
// values given in place of those of the texts, and the changes the run
// makes to it in later years.
#pragma once

#include <string>
#include <vector>

#include "model/startValue.h"
#include "model/timedChange.h"

struct WorldTexts {
  std::string inputName = "input.txt";  // for messages
  std::string input;
  std::string inpopName = "inpop.txt";
  std::string inpop;
  std::vector<StartValue> startValues;    // replace the texts' values as they are read
  std::vector<TimedChange> timedChanges;  // in the order made; none for most worlds
};
