#include "scenario/changes.h"

#include <cmath>
#include <cstdio>

#include "model/inputFile.h"
#include "model/runError.h"
#include "reports/reportFile.h"
#include "scenario/inputNames.h"
#include "scenario/scenarioError.h"

namespace {

std::string_view trimmed(std::string_view text) {
  const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

void checkName(std::string_view value, const std::string& origin) {
  if (value.empty() || value.size() > longestCountryName) {
    throw ScenarioError(malformedValueExit, origin + ": a country name has " + countryNameRange() + ", not " +
                                                std::to_string(value.size()) + " ('" +
                                                std::string(value) + "')");
  }
  for (char c : value) {
    if (static_cast<unsigned char>(c) < 32) {
      throw ScenarioError(malformedValueExit, origin + ": a country name holds no control characters");
    }
  }
}

// The text after '#' is a comment, except inside double quotes.
std::string_view withoutComment(std::string_view line) {
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (line[i] == '#' && !quoted) return line.substr(0, i);
  }
  return line;
}

// A value in double quotes keeps its blanks; the quotes are not part of it.
std::string_view unquoted(std::string_view value, const std::string& origin) {
  if (value.empty() || value.front() != '"') return value;
  if (value.size() < 2 || value.back() != '"' ||
      value.substr(1, value.size() - 2).find('"') != std::string_view::npos) {
    throw ScenarioError(badLineExit, origin + ": a quoted value must end with its closing quote");
  }
  return value.substr(1, value.size() - 2);
}

Change parseScenarioLine(std::string_view line, const std::string& origin) {
  const std::string_view form = "write NAME = VALUE or NAME *= FACTOR";
  const size_t nameEnd = line.find_first_of(" \t=");
  const std::string_view name = line.substr(0, nameEnd);
  if (name.empty() || nameEnd == std::string_view::npos) {
    throw ScenarioError(badLineExit, origin + ": cannot read '" + std::string(line) + "': " +
                                         std::string(form));
  }
  if (name.back() == '*' && line[nameEnd] == '=') {
    throw ScenarioError(badLineExit, origin + ": '" + std::string(line) +
                                         "' may be read as = or *=: put a blank before the operator");
  }
  std::string_view rest = trimmed(line.substr(nameEnd));
  ChangeKind kind = ChangeKind::set;
  if (rest.substr(0, 2) == "*=") {
    kind = ChangeKind::scale;
    rest.remove_prefix(2);
  } else if (rest.substr(0, 1) == "=") {
    rest.remove_prefix(1);
  } else {
    throw ScenarioError(badLineExit, origin + ": cannot read '" + std::string(line) + "': " +
                                         std::string(form));
  }
  return makeChange(kind, name, unquoted(trimmed(rest), origin), origin);
}

bool readsBackAs(const std::string& text, double value) {
  if (!isNumberToken(text)) return false;
  InputFile file;
  file.content = text;
  const double back = readNumber(file);
  return back == value && std::signbit(back) == std::signbit(value);
}

}  // namespace

double readValueText(std::string_view text, const std::string& origin, const char* what) {
  if (!isNumberToken(text) || text.size() > longestNumberToken) {
    throw ScenarioError(malformedValueExit,
                        origin + ": " + what + " '" + std::string(text) + "' is not a number");
  }
  InputFile file;
  file.name = origin;
  file.content = std::string(text);
  try {
    return readNumber(file);
  } catch (const RunError&) {
    throw ScenarioError(malformedValueExit,
                        origin + ": " + what + " '" + std::string(text) + "' is too large");
  }
}

std::string numberText(double value) {
  const std::string shortest = shortestReal(value);
  if (readsBackAs(shortest, value)) return shortest;
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

Change makeChange(ChangeKind kind, std::string_view pattern, std::string_view value,
                  const std::string& origin) {
  Change change{kind, std::string(pattern), std::string(value), 0, origin, inputsMatching(pattern)};
  if (change.targets.empty()) {
    if (pattern.find('*') != std::string_view::npos) {
      throw ScenarioError(noMatchExit, origin + ": the pattern '" + change.pattern +
                                           "' matches no input (worldsim --list-inputs lists them)");
    }
    throw ScenarioError(usageExit, origin + ": unknown input '" + change.pattern + "' (nearest: " +
                                       joined(nearestNames(pattern)) + ")");
  }
  const bool isName = change.targets.front()->definition->isText;
  if (isName && kind == ChangeKind::scale) {
    throw ScenarioError(malformedValueExit, origin + ": " + change.pattern +
                                                " is a name and cannot be scaled");
  }
  if (isName) {
    checkName(value, origin);
  } else {
    change.number =
        readValueText(value, origin + " " + change.pattern, kind == ChangeKind::set ? "value" : "factor");
  }
  return change;
}

Change parseChangeArgument(ChangeKind kind, std::string_view argument) {
  const std::string option = kind == ChangeKind::set ? "--set" : "--scale";
  const size_t equals = argument.find('=');
  if (equals == std::string_view::npos) {
    throw ScenarioError(usageExit, option + " " + std::string(argument) + ": write " + option +
                                       (kind == ChangeKind::set ? " NAME=VALUE" : " NAME=FACTOR"));
  }
  return makeChange(kind, argument.substr(0, equals), argument.substr(equals + 1), option);
}

std::vector<Change> parseScenarioText(std::string_view text, const std::string& fileName) {
  std::vector<Change> changes;
  int lineNumber = 0;
  while (!text.empty()) {
    ++lineNumber;
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = trimmed(withoutComment(line));
    if (line.empty()) continue;
    changes.push_back(parseScenarioLine(line, fileName + " line " + std::to_string(lineNumber)));
  }
  return changes;
}

std::vector<Change> readScenarioFile(const std::string& path) {
  InputFile file;
  try {
    loadInputFile(path, file);
  } catch (const RunError& error) {
    throw ScenarioError(unreadableFileExit, std::string("scenario file: ") + error.what());
  }
  return parseScenarioText(file.content, path);
}
