// Changes to input values: `NAME=VALUE` sets, `NAME=FACTOR` under --scale
// multiplies; NAME may be a pattern. Scenario files hold one change a line,
// `NAME = VALUE` or `NAME *= FACTOR`, with # comments and blank lines. A
// change may start in a later year: `VALUE@20` or `VALUE@20-30` on the
// command line, `VALUE from 20` or `VALUE from 20 to 30` in a file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "scenario/inputNames.h"

enum class ChangeKind { set, scale };

// The years of a change: from `first` on, reached along a line from the value
// in force before `first` when `last` is later. {1, 1} is a change of the
// world the run starts from.
struct ChangeYears {
  int first = 1, last = 1;
  bool operator==(const ChangeYears&) const = default;
};

struct Change {
  ChangeKind kind;
  std::string pattern;        // the name or pattern as given
  std::string value;          // the value's text (set) or the factor's text (scale)
  double number = 0;          // the value or factor as the input reader reads it
  std::string origin;         // "--set", "--scale" or "FILE line N", for messages
  std::vector<const NamedInput*> targets;  // the inputs the pattern stands for
  ChangeYears years;
};

// Whether a change waits for a later year than the first (else it changes
// the input files).
inline bool isTimed(const Change& change) { return change.years.first > 1; }

// One change; `origin` prefixes every message. Throws ScenarioError: 64 for
// an unknown name (naming up to three nearest names), 67 for a pattern that
// matches nothing, 65 for a value or factor that cannot be read, 64 for
// years outside the run, a path that starts in year 1, and a timed change of
// an input the model reads only before those years.
Change makeChange(ChangeKind kind, std::string_view pattern, std::string_view value,
                  const std::string& origin, ChangeYears years = {});

// A --set or --scale argument, "NAME=VALUE", "NAME=VALUE@FIRST" or
// "NAME=VALUE@FIRST-LAST"; 64 when it has no '='.
Change parseChangeArgument(ChangeKind kind, std::string_view argument);

// The argument text parseChangeArgument reads back as a change of `pattern`
// by `value` in `years`.
std::string changeArgument(std::string_view pattern, std::string_view value, ChangeYears years);

// " from 20", " from 20 to 30", or "" for a change from the start.
std::string yearsText(ChangeYears years);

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
