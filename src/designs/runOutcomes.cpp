/*
 * Picks a run's outcomes and kept rows out of the text of its data file. read() walks the whole
 * text when all variables are kept, and otherwise has linesOfVariable find just the wanted lines.
 * Both ways feed the same line reader, which copies kept rows as text and puts parsed values in a
 * table. The outcomes are worked out from that table once the lines have been read.
 */
#include "designs/runOutcomes.h"

#include <string.h>

#include <algorithm>

#include "data/csvText.h"
#include "data/variables.h"
#include "designs/outcomeName.h"
#include "model/countryIds.h"
#include "outcomes/recordedValues.h"

namespace {

bool holds(const std::vector<std::string>& names, std::string_view name) {
  for (const std::string& candidate : names)
    if (candidate == name) return true;
  return false;
}

}  // namespace

OutcomeReader::OutcomeReader(const Design& design)
    : outcomes_(design.outcomes), keptVariables_(design.dataVariables), keptCountries_(design.dataCountries) {
  keepAllVariables_ = keptVariables_.size() == 1 && keptVariables_[0] == "*";
  wantedVariables_ = keptVariables_;
  for (const Outcome& outcome : outcomes_)
    for (const Variable* variable : outcome.expression->variables())
      if (!holds(wantedVariables_, variable->name)) wantedVariables_.emplace_back(variable->name);
}

// The lines of `text` whose variable (third field) is `variable`, as their
// offsets: found by searching the text for ",variable," rather than by
// splitting every line, since most lines are of other variables.
void linesOfVariable(std::string_view text, const std::string& variable, std::vector<std::size_t>& starts) {
  // The commas on both sides make the match a whole field, so "gdp" does not hit "gdpPerHead".
  const std::string needle = "," + variable + ",";
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  for (const char* at = begin; at < end;) {
    const void* hit = memmem(at, static_cast<std::size_t>(end - at), needle.data(), needle.size());
    if (hit == nullptr) break;
    const char* found = static_cast<const char*>(hit);
    const void* newline = memrchr(begin, '\n', static_cast<std::size_t>(found - begin));
    const char* line = newline == nullptr ? begin : static_cast<const char*>(newline) + 1;
    // The variable is the third field: one comma (after the year) before
    // it; the first line is the header.
    if (line != begin && std::count(line, found, ',') == 1) starts.push_back(static_cast<std::size_t>(line - begin));
    // Steps to the match's closing comma, not past it, as that comma may open the next match: in
    // "5,x,x,1" the first hit is the second field and is refused, and the search from its last
    // comma finds the third.
    at = found + needle.size() - 1;
  }
}

KeptOfRun OutcomeReader::read(std::string_view dataCsv, int run) const {
  ValueTable values;
  KeptOfRun kept;
  const std::string runField = std::to_string(run) + ",";
  const bool keepsData = !keptVariables_.empty();
  auto readLine = [&](std::string_view line) {
    // year,country,variable,value: names hold no commas.
    const std::size_t c1 = line.find(','), c2 = line.find(',', c1 + 1), c3 = line.find(',', c2 + 1);
    if (c3 == std::string_view::npos) return;
    const std::string_view variable = line.substr(c2 + 1, c3 - c2 - 1);
    const std::string_view country = line.substr(c1 + 1, c2 - c1 - 1);
    if (keepsData && (keepAllVariables_ || holds(keptVariables_, variable)) &&
        (keptCountries_.empty() || holds(keptCountries_, country))) {
      // Run 7 turns "102,poor1,gdpPerHead,5" into "7,102,poor1,gdpPerHead,5"; the value's text is
      // copied, not reformatted.
      kept.dataRows += runField;
      kept.dataRows += line;
      kept.dataRows += '\n';
    }
    // With "*" kept, lines of variables that no outcome uses stop here, copied but not parsed.
    if (!holds(wantedVariables_, variable)) return;
    const Variable* known = findVariable(variable);
    const std::optional<long long> year = parseInteger(line.substr(0, c1));
    const std::optional<double> value = parseReal(line.substr(c3 + 1));
    // A row with an unknown variable, or a year or value that does not parse, adds nothing to the
    // table, though its text may already be kept.
    if (known != nullptr && year && value) values.add(*known, countryIndexOf(country), static_cast<int>(*year), *value);
  };
  if (keepAllVariables_) {
    bool header = true;
    forEachLine(dataCsv, [&](std::string_view line, std::size_t) {
      if (!header) readLine(line);
      header = false;
    });
  } else {
    // The wanted lines, in the file's order.
    std::vector<std::size_t> starts;
    for (const std::string& variable : wantedVariables_) linesOfVariable(dataCsv, variable, starts);
    // The offsets were gathered variable by variable; sorting them puts the kept rows back in the
    // file's order.
    std::sort(starts.begin(), starts.end());
    for (std::size_t start : starts) {
      std::size_t end = dataCsv.find('\n', start);
      if (end == std::string_view::npos) continue;  // a torn last line
      std::string_view line = dataCsv.substr(start, end - start);
      // The carriage return of a CRLF line end would otherwise stay in the value's text and in the
      // kept row.
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      readLine(line);
    }
  }
  // An outcome without a value still takes its place, so entries match outcomes_ by position.
  for (const Outcome& outcome : outcomes_) kept.outcomes.push_back(outcomeValue(outcome, values));
  return kept;
}
