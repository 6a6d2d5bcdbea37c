// Changes to input values: `NAME=VALUE` sets, `NAME=FACTOR` under --scale
// multiplies; NAME may be a pattern. Scenario files hold one change a line,
// `NAME = VALUE` or `NAME *= FACTOR`, with # comments and blank lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "scenario/inputNames.h"

enum class ChangeKind { set, scale };

struct Change {
  ChangeKind kind;
  std::string pattern;        // the name or pattern as given
  std::string value;          // the value's text (set) or the factor's text (scale)
  double number = 0;          // the value or factor as the input reader reads it
  std::string origin;         // "--set", "--scale" or "FILE line N", for messages
  std::vector<const NamedInput*> targets;  // the inputs the pattern stands for
};

// One change; `origin` prefixes every message. Throws ScenarioError: 64 for
// an unknown name (naming up to three nearest names), 67 for a pattern that
// matches nothing, 65 for a value or factor that cannot be read.
Change makeChange(ChangeKind kind, std::string_view pattern, std::string_view value,
                  const std::string& origin);

// A --set or --scale argument, "NAME=VALUE"; 64 when it has no '='.
Change parseChangeArgument(ChangeKind kind, std::string_view argument);

// The changes of a scenario file's text, in order; `fileName` names it in
// messages. Throws ScenarioError (68 for a line that cannot be read, and the
// numbers of makeChange).
std::vector<Change> parseScenarioText(std::string_view text, const std::string& fileName);

// The same for the file at `path` (66 when it cannot be read).
std::vector<Change> readScenarioFile(const std::string& path);

// The number `text` stands for, read by the input files' own reader; throws
// ScenarioError 65 (with `origin` and `what`) when it is not a number there.
double readValueText(std::string_view text, const std::string& origin, const char* what);

// The shortest text that the input reader reads back as exactly `value`.
std::string numberText(double value);
