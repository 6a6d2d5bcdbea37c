/*
 * Turns the text of a change, from a command-line option or a line of a scenario file, into a
 * checked Change, and turns values and years back into text. Both text forms are first split into
 * pattern, value and years, and both then meet in makeChange, which resolves the pattern to its
 * inputs, checks the value and last checks the years against those inputs. The inputs are also
 * looked up before the split is finished, because a name may hold characters that in a number
 * would begin its years. Failures leave as ScenarioError with the origin of the change in the
 * message, so the caller can tell which option or line was refused.
 */
#include "scenario/changes.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "model/finalYear.h"
#include "model/inputFile.h"
#include "model/runError.h"
#include "reports/reportFile.h"
#include "scenario/inputNames.h"
#include "scenario/scenarioError.h"

namespace {

// Strips blanks and tabs only, so a carriage return must be removed by the caller. The result is a
// view into the caller's text and lives no longer than that text.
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

// The characters of UTF-8 text (its bytes that start one).
size_t characterCount(std::string_view text) {
  size_t count = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx, so masking with 0xC0 gives 0x80 for them
  // alone. A six-letter name with one umlaut has seven bytes, of which six are counted.
  for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

void checkName(std::string_view value, const std::string& origin) {
  if (value.empty() || value.size() > longestCountryName) {
    // The file keeps a name in a fixed number of bytes: a letter such as
    // an umlaut takes two of them.
    const size_t characters = characterCount(value);
    const std::string length = characters == value.size()
                                   ? std::to_string(value.size())
                                   : std::to_string(value.size()) + " bytes (" + std::to_string(characters) +
                                         " characters, some of more than one byte)";
    throw ScenarioError(malformedValueExit, origin + ": a country name has " + countryNameRange() +
                                                " (bytes), not " + length + " ('" + std::string(value) + "')");
  }
  for (char c : value) {
    // The cast matters where char is signed: the bytes of a letter such as an umlaut would be
    // negative there and be refused as control characters.
    if (static_cast<unsigned char>(c) < 32) {
      throw ScenarioError(malformedValueExit, origin + ": a country name holds no control characters");
    }
    if (c == '"') {
      // changes.txt records a name in double quotes, which a replay could not read.
      throw ScenarioError(malformedValueExit, origin + ": a country name holds no double quote");
    }
  }
}

// The text after '#' is a comment, except inside double quotes.
std::string_view withoutComment(std::string_view line) {
  // Each quote flips the state, so a quote left open keeps the rest of the line, a '#' included;
  // unquoted then refuses such a value when it begins with that quote.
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
  // The size test catches a lone quote, whose first and last character are the same one; without
  // it the length below would wrap around.
  if (value.size() < 2 || value.back() != '"' ||
      value.substr(1, value.size() - 2).find('"') != std::string_view::npos) {
    throw ScenarioError(badLineExit, origin + ": a quoted value must end with its closing quote");
  }
  return value.substr(1, value.size() - 2);
}

// A year of the run as written: whole digits only; 0 when it is not one.
int yearOf(std::string_view text) {
  // Text with anything after the digits, such as "20x", and a number too large for an int both
  // give 0. A minus sign is accepted by from_chars, so "-5" gives -5, and callers must still
  // refuse values below 1.
  int value = 0;
  const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (fault != std::errc() || end != text.data() + text.size() || text.empty()) return 0;
  return value;
}

// Splits "VALUE from N" and "VALUE from N to M" of a file line into the
// value and its years. A name may hold " from" (with no years after it).
std::string_view takeFileYears(std::string_view rest, bool isName, ChangeYears& years, const std::string& origin) {
  const auto words = [](std::string_view text) {
    std::vector<std::string_view> found;
    size_t at = 0;
    while (at < text.size()) {
      const size_t start = text.find_first_not_of(" \t", at);
      if (start == std::string_view::npos) break;
      const size_t end = std::min(text.find_first_of(" \t", start), text.size());
      found.push_back(text.substr(start, end - start));
      at = end;
    }
    return found;
  };
  // A quoted value followed by years is passed on whole, and unquoted then refuses it because it
  // does not end with its quote.
  if (!rest.empty() && rest.front() == '"') return rest;  // a name: no years
  const size_t from = rest.find(" from");
  const size_t fromTab = rest.find("\tfrom");
  // npos is the largest size_t, so the minimum is the earlier of the two finds, or npos when
  // neither is there.
  const size_t at = std::min(from, fromTab);
  if (at == std::string_view::npos) return rest;
  const std::vector<std::string_view> tail = words(rest.substr(at));
  // The word count is tested first, which keeps the indexing in bounds. "5 from 20 to 30" gives
  // the tail from, 20, to, 30 and is readable; a name such as "Far from Home" gives from, Home,
  // which is not, so the name is kept whole.
  const bool readable = (tail.size() == 2 || (tail.size() == 4 && tail[2] == "to")) && tail[0] == "from" &&
                        yearOf(tail[1]) > 0 && (tail.size() == 2 || yearOf(tail[3]) > 0);
  if (!readable && isName) return rest;
  if (!readable) {
    throw ScenarioError(badLineExit, origin + ": cannot read the years '" + std::string(trimmed(rest.substr(at))) +
                                         "': write VALUE from YEAR or VALUE from YEAR to YEAR");
  }
  years.first = yearOf(tail[1]);
  years.last = tail.size() == 4 ? yearOf(tail[3]) : years.first;
  return trimmed(rest.substr(0, at));
}

Change parseScenarioLine(std::string_view line, const std::string& origin) {
  const std::string_view form = "write NAME = VALUE or NAME *= FACTOR";
  const size_t nameEnd = line.find_first_of(" \t=");
  const std::string_view name = line.substr(0, nameEnd);
  if (name.empty() || nameEnd == std::string_view::npos) {
    throw ScenarioError(badLineExit, origin + ": cannot read '" + std::string(line) + "': " +
                                         std::string(form));
  }
  // The name ends at the first blank, tab or '=', so "x*=2" yields the name "x*" and could mean
  // setting the pattern x* or scaling x. "x* = 2" and "x *= 2" are both clear.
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
  ChangeYears years;
  // Looked up here only to learn whether the value is a name. An unknown name leaves the list
  // empty and is reported by makeChange, which looks it up again.
  const std::vector<const NamedInput*> targets = inputsMatching(name);
  const bool isName = !targets.empty() && targets.front()->definition->isText;
  const std::string_view value = takeFileYears(trimmed(rest), isName, years, origin);
  return makeChange(kind, name, unquoted(value, origin), origin, years);
}

std::string firstYearsText(int lastYear) {
  return lastYear == 1 ? "only at the start" : "only in the years 1 to " + std::to_string(lastYear);
}

// Expects `targets` to be filled already. The range is checked before the order of the years, and
// {1, 1} passes every test up to the return for changes that are not timed.
void checkYears(const Change& change) {
  const ChangeYears years = change.years;
  const std::string run = "1 to " + std::to_string(finalYear);
  if (years.first < 1 || years.first > finalYear || years.last < 1 || years.last > finalYear) {
    throw ScenarioError(usageExit, change.origin + " " + change.pattern + ": the years of a change lie in " + run);
  }
  if (years.last < years.first) {
    throw ScenarioError(usageExit, change.origin + " " + change.pattern + ": the path ends in year " +
                                       std::to_string(years.last) + ", before it starts in year " +
                                       std::to_string(years.first));
  }
  if (years.first == 1 && years.last > 1) {
    throw ScenarioError(usageExit, change.origin + " " + change.pattern +
                                       ": a path starts from the value in force before its first year, "
                                       "so it starts in year 2 or later");
  }
  if (!isTimed(change)) return;
  for (const NamedInput* target : change.targets) {
    const InputUse& use = target->definition->use;
    // With an input read up to year 10, a path from 5 to 10 passes, one from 5 to 20 is told to
    // end by year 10, and a change from 12 is refused as without effect. A change from 5 alone
    // passes too, since its last year equals its first.
    if (use.role != InputRole::firstYears || years.last <= use.lastYear) continue;
    const std::string read = change.origin + ": " + target->name + " is read " + firstYearsText(use.lastYear) +
                             " (" + use.after + "), so ";
    if (years.first > use.lastYear) {
      throw ScenarioError(usageExit, read + "a change from year " + std::to_string(years.first) +
                                         " would have no effect: change it from the start");
    }
    throw ScenarioError(usageExit, read + "a path to year " + std::to_string(years.last) +
                                       " would have no effect after year " + std::to_string(use.lastYear) +
                                       ": end it by then");
  }
}

bool readsBackAs(const std::string& text, double value) {
  if (!isNumberToken(text)) return false;
  InputFile file;
  file.content = text;
  const double back = readNumber(file);
  // Equality alone would take -0.0 for 0.0, so the sign is compared as well.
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
  // The reader's RunError is turned into a ScenarioError so that the message names the change and
  // the exit number is that of a malformed value.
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
  // Seventeen significant digits are enough to tell any two doubles apart. The longest such text,
  // with sign, point and a three-digit exponent, has 24 characters and fits the buffer.
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

Change makeChange(ChangeKind kind, std::string_view pattern, std::string_view value,
                  const std::string& origin, ChangeYears years) {
  // The initialisers follow the order of the fields in Change. `number` starts at 0 and stays 0
  // for a name, where only the text counts.
  Change change{kind, std::string(pattern), std::string(value), 0, origin, inputsMatching(pattern), years};
  if (change.targets.empty()) {
    if (pattern.find('*') != std::string_view::npos) {
      throw ScenarioError(noMatchExit, origin + ": the pattern '" + change.pattern +
                                           "' matches no input (worldsim --list-inputs lists them)");
    }
    throw ScenarioError(usageExit, origin + ": unknown input '" + change.pattern + "' (nearest: " +
                                       joined(nearestNames(pattern)) + ")");
  }
  // The first target decides for the whole pattern whether the value is read as a name or as a
  // number.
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
  // Comes last because it needs the targets and the years already stored in the change.
  checkYears(change);
  return change;
}

Change parseChangeArgument(ChangeKind kind, std::string_view argument) {
  const std::string option = kind == ChangeKind::set ? "--set" : "--scale";
  const size_t equals = argument.find('=');
  if (equals == std::string_view::npos) {
    throw ScenarioError(usageExit, option + " " + std::string(argument) + ": write " + option +
                                       (kind == ChangeKind::set ? " NAME=VALUE" : " NAME=FACTOR"));
  }
  std::string_view value = argument.substr(equals + 1);
  ChangeYears years;
  const std::string_view pattern = argument.substr(0, equals);
  // The last '@' is taken, so the name "A@B" given as "A@B@20" keeps its own '@' and starts in
  // year 20.
  const size_t at = value.rfind('@');
  const auto isYearText = [](std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789-") == std::string_view::npos;
  };
  const std::vector<const NamedInput*> targets = inputsMatching(pattern);
  const bool isName = !targets.empty() && targets.front()->definition->isText;
  // A name may hold '@'; a number never does.
  if (at != std::string_view::npos && (!isName || isYearText(value.substr(at + 1)))) {
    const std::string_view text = value.substr(at + 1);
    const size_t dash = text.find('-');
    // "20-30" splits into 20 and 30. A leading dash leaves the first part empty, which reads as 0
    // and is refused below.
    years.first = yearOf(text.substr(0, dash));
    years.last = dash == std::string_view::npos ? years.first : yearOf(text.substr(dash + 1));
    if (years.first == 0 || years.last == 0) {
      throw ScenarioError(usageExit, option + " " + std::string(argument) + ": cannot read the years '" +
                                         std::string(text) + "': write " + option + " NAME=VALUE@YEAR or " +
                                         option + " NAME=VALUE@FIRST-LAST");
    }
    value = value.substr(0, at);
  }
  return makeChange(kind, pattern, value, option, years);
}

std::string yearsText(ChangeYears years) {
  if (years.first <= 1 && years.last <= 1) return "";
  std::string text = " from " + std::to_string(years.first);
  if (years.last != years.first) text += " to " + std::to_string(years.last);
  return text;
}

std::string changeArgument(std::string_view pattern, std::string_view value, ChangeYears years) {
  std::string text = std::string(pattern) + "=" + std::string(value);
  // A change from the start gets no suffix; reading it back leaves the years at their default {1,
  // 1}.
  if (years.first > 1 || years.last > 1) {
    text += "@" + std::to_string(years.first);
    if (years.last != years.first) text += "-" + std::to_string(years.last);
  }
  return text;
}

std::vector<Change> parseScenarioText(std::string_view text, const std::string& fileName) {
  std::vector<Change> changes;
  int lineNumber = 0;
  while (!text.empty()) {
    // Blank and comment lines are counted too, so the number in a message is the line's place in
    // the file.
    ++lineNumber;
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The last line may lack its newline. Adding 1 to npos would wrap to 0, remove nothing and
    // repeat that line for ever.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Files with CRLF line ends would otherwise carry the carriage return into the value, since
    // trimmed leaves it in place.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The comment goes first, so that the blanks before '#' are trimmed as well and a line holding
    // only a comment becomes empty.
    line = trimmed(withoutComment(line));
    if (line.empty()) continue;
    changes.push_back(parseScenarioLine(line, fileName + " line " + std::to_string(lineNumber)));
  }
  return changes;
}

std::vector<Change> readScenarioFile(const std::string& path) {
  InputFile file;
  // Only the loading is inside the try: a failure there becomes an unreadable scenario file, while
  // errors in the lines themselves pass through with their own numbers.
  try {
    loadInputFile(path, file);
  } catch (const RunError& error) {
    throw ScenarioError(unreadableFileExit, std::string("scenario file: ") + error.what());
  }
  return parseScenarioText(file.content, path);
}
