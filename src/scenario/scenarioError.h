// The errors a scenario can meet before the model runs, each with its exit
// code: a change that names no input, cannot be read or cannot be made.
#pragma once

#include <stdexcept>
#include <string>

#include "scenario/printableText.h"

enum ScenarioExit : int {
  usageExit = 64,           // the command line is wrong; also an unknown input name
  malformedValueExit = 65,  // a value or factor that is not a number (or not a name)
  unreadableFileExit = 66,  // a scenario file that cannot be read
  noMatchExit = 67,         // a pattern that matches no input
  badLineExit = 68,         // a scenario file line that is not NAME = VALUE or NAME *= FACTOR
  missingValueExit = 69,    // the input file ends before the value a change names
};

// The message shows control bytes of the user's text as \xNN.
struct ScenarioError : std::runtime_error {
  int exitCode;
  ScenarioError(int code, const std::string& message)
      : std::runtime_error(printableText(message)), exitCode(code) {}
};
