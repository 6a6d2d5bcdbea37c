/*
 * Reads an ensemble's directory and turns it into JSON for a page: an overview of its runs, and
 * the quantile bands of one series over the years. It also gives the changes that repeat one run
 * of the design on the explorer's own world. Nothing is kept between calls, so each reads the
 * files anew. The design table is read before the status, outcome and data tables, whose readers
 * take it to match runs to its rows; one row index then serves for run id, status, factors and
 * outcomes.
 */
#include "explorer/ensembleView.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

#include "analysis/analyseFiles.h"
#include "analysis/analysisDesign.h"
#include "analysis/fanBands.h"
#include "data/csvText.h"
#include "data/variables.h"
#include "designs/design.h"
#include "designs/variantWorld.h"
#include "running/ensembleDirectory.h"
#include "running/fileText.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A number for the page: null where it is not finite (JSON has no NaN).
json number(double value) { return std::isfinite(value) ? json(value) : json(nullptr); }

// The rows of a CSV table written by the analysis, each as an object of its
// header's names; null when there is no such file.
json csvRows(const fs::path& file) {
  // Null says that the table does not exist, while a table with only a header gives an empty
  // array.
  if (!fs::exists(file)) return nullptr;
  json rows = json::array();
  std::vector<std::string> header;
  forEachLine(readWholeFile(file), [&](std::string_view line, std::size_t) {
    std::vector<std::string> fields = splitCsvLine(line);
    // The first line supplies the names and makes no row of its own.
    if (header.empty()) {
      header = std::move(fields);
      return;
    }
    json row = json::object();
    // Fields are matched to names by position; a short line leaves out its last names, and fields
    // beyond the header are dropped.
    for (size_t i = 0; i < header.size() && i < fields.size(); ++i) {
      // A field that parses as a number is sent as one, or as null if not finite; other text stays
      // a string.
      const std::optional<double> real = parseReal(fields[i]);
      row[header[i]] = real ? number(*real) : json(fields[i]);
    }
    rows.push_back(std::move(row));
  });
  return rows;
}

// The series of `design` that data.csv keeps: every variable and country it
// names that has rows ("*" the standard variables, as the runs keep them;
// the population by age only where named).
std::vector<SeriesKey> keptSeries(const AnalysisDesign& design) {
  std::vector<SeriesKey> keys;
  for (const Variable& variable : variables()) {
    const std::string name(variable.name);
    // Variables with an age set must be named outright, since keepsSeries alone would not tell a
    // name from "*" here.
    if (variable.set != AgeSet::none &&
        std::find(design.dataVariables.begin(), design.dataVariables.end(), name) == design.dataVariables.end())
      continue;
    // The upper bound is inclusive, so countryCount + 1 ids are tried; hasRowFor drops those
    // outside the variable's scope.
    for (int country = 0; country <= countryCount; ++country) {
      const std::string id(countryId(country));
      if (hasRowFor(variable.scope, country) && design.keepsSeries(name, id)) keys.emplace_back(name, id);
    }
  }
  return keys;
}

}  // namespace

// Gives every run of the design table an entry, whatever its status; values that are not finite
// are sent as null.
json ensembleOverview(const fs::path& directory) {
  const AnalysisDesign design = analysisDesignOf(directory / ensembleFiles::design);
  const DesignTable table = readDesignTable(directory / ensembleFiles::designTable);
  const std::vector<RunRecord> status = readStatusTable(directory / ensembleFiles::status, table);
  std::vector<std::string> named;
  for (const AnalysisOutcome& outcome : design.outcomes) named.push_back(outcome.name);
  const OutcomeTable outcomes = readOutcomeTable(directory / ensembleFiles::outcomes, table, status, named);

  json view;
  view["method"] = design.methodName;
  view["factors"] = table.factorNames;
  view["outcomes"] = outcomes.names;
  json runs = json::array();
  for (size_t row = 0; row < table.runs.size(); ++row) {
    json values = json::array();
    // The tables are stored by column, one vector per factor or outcome, so each run's arrays are
    // gathered across the columns at its row.
    for (const std::vector<double>& factor : table.runs.factors) values.push_back(number(factor[row]));
    json results = json::array();
    for (const std::vector<double>& outcome : outcomes.values) results.push_back(number(outcome[row]));
    runs.push_back({{"run", table.runIds[row]}, {"status", status[row].status}, {"factors", values},
                    {"outcomes", results}});
  }
  view["runs"] = runs;
  json series = json::array();
  for (const auto& [variable, country] : keptSeries(design)) series.push_back({{"variable", variable}, {"country", country}});
  view["series"] = series;
  // These three tables may be absent, each independently of the others; the rest of the view does
  // not depend on them.
  view["sensitivity"] = csvRows(directory / "sensitivity.csv");
  view["discoveryBox"] = csvRows(directory / "discovery_box.csv");
  view["discoveryTrajectory"] = csvRows(directory / "discovery_trajectory.csv");
  return view;
}

json ensembleFan(const fs::path& directory, const std::string& variable, const std::string& country) {
  const AnalysisDesign design = analysisDesignOf(directory / ensembleFiles::design);
  // Checked before the larger tables are read, so that a request for a series not kept fails
  // early.
  if (!design.keepsSeries(variable, country))
    throw std::runtime_error("the ensemble keeps no series " + variable + " of " + country);
  const DesignTable table = readDesignTable(directory / ensembleFiles::designTable);
  const std::vector<RunRecord> status = readStatusTable(directory / ensembleFiles::status, table);
  const SeriesKey key{variable, country};
  const SeriesValues values = readDataSeries(directory / ensembleFiles::data, table, status, {key});
  json years = json::array(), runs = json::array();
  json bands = json::array();
  // One array per quantile, made beforehand so that a series without rows still gives a band for
  // each, only empty.
  for (size_t i = 0; i < fanQuantiles.size(); ++i) bands.push_back(json::array());
  const auto found = values.find(key);
  if (found != values.end()) {
    for (const FanYear& fan : fanYears(found->second)) {
      years.push_back(fan.year);
      runs.push_back(fan.runs);
      // Each band grows by one value per year and so stays parallel to `years` and `runs`: 5
      // quantiles over 3 years make 5 arrays of 3.
      for (size_t i = 0; i < fanQuantiles.size(); ++i) bands[i].push_back(number(fan.quantiles[i]));
    }
  }
  return {{"variable", variable}, {"country", country}, {"quantiles", fanQuantiles},
          {"years", years}, {"bands", bands}, {"runs", runs}};
}

// Returns one change per factor, in design order, or throws when the explorer could not repeat the
// run from factor changes alone.
std::vector<ChangeRequest> designPointChanges(const fs::path& directory, long run, const ChangedWorld& world) {
  const Design design = readDesign(directory / ensembleFiles::design, directory, DesignUse::pointsOnly);
  // The result carries only the factors, so the effect of scenario files would be lost without
  // notice.
  if (!design.scenarios.empty())
    throw std::runtime_error("the ensemble applies scenario files to its runs: repeat its runs with worldsim-ensemble");
  // The world the ensemble began with, by the digests it recorded.
  std::map<std::string, std::string> digests;
  forEachLine(readWholeFile(directory / ensembleFiles::designInputs), [&](std::string_view line, std::size_t) {
    const std::vector<std::string> fields = splitCsvLine(line);
    // Lines without exactly two fields are skipped, and a repeated name keeps its last digest.
    if (fields.size() == 2) digests[fields[0]] = fields[1];
  });
  // A name that was not recorded yields an empty string here, which cannot equal a text starting
  // with "sha1:", so a missing digest is refused like a wrong one.
  if (digests["world input.txt"] != "sha1:" + digestOf(world.read.input) ||
      digests["world inpop.txt"] != "sha1:" + digestOf(world.read.inpop))
    throw std::runtime_error("the ensemble was made of another world than the explorer's (design-inputs.csv)");
  const DesignTable table = readDesignTable(directory / ensembleFiles::designTable);
  // The run's id is looked up rather than used as a row number, and an unknown id ends in an
  // error.
  const auto row = table.rowOfRun.find(run);
  if (!row) throw std::runtime_error("the ensemble has no run " + std::to_string(run));
  std::vector<ChangeRequest> changes;
  for (size_t i = 0; i < design.factors.size(); ++i) {
    const Factor& factor = design.factors[i];
    // The factor's column comes first and the run's row second; column i must belong to
    // design.factors[i].
    changes.push_back({factor.change == FactorChange::set ? ChangeKind::set : ChangeKind::scale,
                       factorArgument(factor, table.runs.factors[i][*row])});
  }
  return changes;
}
