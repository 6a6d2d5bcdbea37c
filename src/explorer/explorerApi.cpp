/*
 * Turns the page's request bodies and query values into JSON or file text, and what it refuses
 * into a RequestError with an HTTP status. The constructor reads the base world once and dumps its
 * description into worldJson_; the other methods are const, and a changed world is a separate
 * value built from base_ and the request's changes. A body passes through parsed, changesOf and
 * scenarioWorld, and for a run or a CSV on to runBounded, whose VariableCollector the answer is
 * read from. Ensemble requests first pass ensembleDirectory, which matches the path against a new
 * search of the given directories.
 */
#include "explorer/explorerApi.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <system_error>

#include <nlohmann/json.hpp>

#include "data/csvText.h"
#include "data/variableCollector.h"
#include "data/variables.h"
#include "explorer/ensembleView.h"
#include "explorer/scenarioRuns.h"
#include "model/countryIds.h"
#include "model/inputTable.h"
#include "model/runError.h"
#include "running/ensembleDirectory.h"
#include "scenario/effectiveWorld.h"
#include "scenario/inputNames.h"
#include "scenario/scenarioError.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// JSON cannot write an infinity or NaN, so an open bound goes out as null: a bound of 100 stays
// 100, an infinite one becomes null.
json boundOf(double bound) { return std::isfinite(bound) ? json(bound) : json(nullptr); }

// The inputs with their values in the world read; no values where one is
// not a number (each run then stops with 106, as the program's would).
json inputsJson(const ChangedWorld& world) {
  // Sized before the try: when locateValues throws, the assignment does not happen and the loop
  // below still finds a default entry at values[i]. The loop pairs by index, so the values must
  // come in the order of namedInputs().
  std::vector<InputValue> values(namedInputs().size());
  try {
    values = locateValues(world.read);
  } catch (const RunError&) {
  }
  json inputs = json::array();
  const std::vector<NamedInput>& named = namedInputs();
  for (size_t i = 0; i < named.size(); ++i) {
    const NamedInput& input = named[i];
    const InputDefinition& definition = *input.definition;
    json entry = {{"name", input.name},
                  {"unit", definition.unit},
                  {"range", input.definition->isText ? countryNameRange() : describeRange(definition)},
                  {"low", boundOf(definition.low)},
                  {"high", boundOf(definition.high)},
                  {"role", roleName(definition.use.role)},
                  {"meaning", definition.meaning},
                  {"text", definition.isText},
                  {"value", values[i].text}};
    inputs.push_back(std::move(entry));
  }
  return inputs;
}

json variablesJson() {
  json list = json::array();
  for (const Variable& variable : variables()) {
    json countries = json::array();
    // Takes countryCount + 1 indices, 0 included. run() filters with the same hasRowFor, so the
    // countries listed here are the ones whose series it can return.
    for (int country = 0; country <= countryCount; ++country)
      if (hasRowFor(variable.scope, country)) countries.push_back(countryId(country));
    list.push_back({{"name", variable.name}, {"unit", variable.unit}, {"meaning", variable.meaning},
                    {"countries", countries}});
  }
  return list;
}

// The ensembles under the directories given: each that is one, and each
// folder of one that is.
std::vector<fs::path> findEnsembles(const std::vector<fs::path>& roots) {
  std::vector<fs::path> found;
  for (const fs::path& root : roots) {
    // The error_code forms do not throw on a file system error: a root that is missing or
    // unreadable adds nothing to the list, and the other roots are still searched.
    std::error_code error;
    if (fs::exists(root / ensembleFiles::design, error)) {
      found.push_back(root);
      // A root that is itself an ensemble is not searched for further ones inside it.
      continue;
    }
    std::vector<fs::path> inside;
    // Looks one level deep. The increment runs just before the condition, so !error tells whether
    // the iterator advanced, not whether the checks of the last entry failed.
    for (fs::directory_iterator entry(root, error), end; !error && entry != end; entry.increment(error))
      if (entry->is_directory(error) && fs::exists(entry->path() / ensembleFiles::design, error))
        inside.push_back(entry->path());
    // A directory is read in no particular order; sorting gives the page the same order each time,
    // within the order of the roots.
    std::sort(inside.begin(), inside.end());
    found.insert(found.end(), inside.begin(), inside.end());
  }
  return found;
}

json parsed(const std::string& body) {
  // With false as the third argument a syntax error gives a discarded value instead of an
  // exception, so it can be answered with 400 here.
  json request = json::parse(body, nullptr, false);
  if (request.is_discarded()) throw RequestError(400, "the request is not JSON");
  if (!request.is_object()) throw RequestError(400, "the request is not a JSON object");
  return request;
}

std::vector<ChangeRequest> changesOf(const json& request) {
  std::vector<ChangeRequest> changes;
  const auto list = request.find("changes");
  // A missing "changes" means none, which runs the base world as it is.
  if (list == request.end()) return changes;
  if (!list->is_array()) throw RequestError(400, "\"changes\" is not a list");
  if (list->size() > 1000) throw RequestError(413, "more than 1000 changes");
  for (const json& change : *list) {
    // The contains checks must stay ahead of the [] reads: on a const json, [] with a missing key
    // is undefined behaviour.
    if (!change.is_object() || !change.contains("kind") || !change.contains("argument") ||
        !change["kind"].is_string() || !change["argument"].is_string())
      throw RequestError(400, "a change is not {\"kind\": \"set\" or \"scale\", \"argument\": \"NAME=VALUE\"}");
    const std::string kind = change["kind"];
    if (kind != "set" && kind != "scale") throw RequestError(400, "a change's kind is \"" + kind + "\", not set or scale");
    // The argument is passed on as unparsed text; a refusal of it comes from scenarioWorld, which
    // the callers turn into 422.
    changes.push_back({kind == "set" ? ChangeKind::set : ChangeKind::scale, change["argument"]});
  }
  return changes;
}

json stopJson(const RunOutcome& outcome) {
  // The stop may be dereferenced only after this test, since a completed run is reported as null.
  if (outcome.completed()) return nullptr;
  const RunStop& stop = *outcome.stop;
  return {{"number", stop.number},
          {"year", stop.year},
          {"step", stop.routine},
          {"country", stop.country == 0 ? json(nullptr) : json(countryId(stop.country))},
          {"message", stopLine(stop)}};
}

// Writes the form that changesOf reads, so the changes answered by readScenario and point can be
// sent back in a run request.
json changesJson(const std::vector<ChangeRequest>& changes) {
  json list = json::array();
  for (const ChangeRequest& change : changes)
    list.push_back({{"kind", change.kind == ChangeKind::set ? "set" : "scale"}, {"argument", change.argument}});
  return list;
}

}  // namespace

// base_ is read from settings_.world, so settings_ has to stay declared before base_ in the class;
// the parameter is already moved from by then.
ExplorerApi::ExplorerApi(ExplorerSettings settings)
    : settings_(std::move(settings)), base_(readChangedWorld(settings_.world)) {
  json world = {{"world", settings_.world.empty() ? "." : settings_.world},
                {"inputs", inputsJson(base_)},
                {"variables", variablesJson()},
                {"countries", countryIds},
                {"lastYear", finalYear}};
  // By default dump throws on text that is not UTF-8. The replace handler writes a replacement
  // character instead, here and in the other answers.
  worldJson_ = world.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string ExplorerApi::run(const std::string& body) const {
  const json request = parsed(body);
  std::vector<std::string> names;
  if (const auto wanted = request.find("variables"); wanted != request.end()) {
    if (!wanted->is_array()) throw RequestError(400, "\"variables\" is not a list");
    for (const json& name : *wanted) {
      // The is_string test comes first because get on another type throws an exception that is not
      // a RequestError, which would lose the 400.
      if (!name.is_string() || findVariable(name.get<std::string>()) == nullptr)
        throw RequestError(400, "unknown variable " + name.dump(-1, ' ', false, json::error_handler_t::replace));
      names.push_back(name);
    }
  }
  std::array<bool, countryCount + 1> shown;
  shown.fill(true);
  if (const auto countries = request.find("countries"); countries != request.end()) {
    if (!countries->is_array()) throw RequestError(400, "\"countries\" is not a list");
    // A list replaces the default of all countries: without the key every one is shown, with []
    // none.
    shown.fill(false);
    for (const json& id : *countries) {
      // A value that is not a string becomes -1, so it meets the same refusal as an unknown id.
      const int country = id.is_string() ? countryIndexOf(id.get<std::string>()) : -1;
      if (country < 0) throw RequestError(400, "unknown country " + id.dump(-1, ' ', false, json::error_handler_t::replace));
      shown[static_cast<size_t>(country)] = true;
    }
  }
  const std::vector<ChangeRequest> changes = changesOf(request);
  ChangedWorld world;
  try {
    world = scenarioWorld(base_, changes);
  } catch (const ScenarioRefusal& refusal) {
    throw RequestError(422, refusal.what());
  }
  // These are views into the strings of names, so names must not change while the collector may
  // still use them.
  const std::vector<std::string_view> kept(names.begin(), names.end());
  VariableCollector collector(kept);
  const RunOutcome outcome = runBounded(world, collector, settings_.timeLimit);
  json series = json::object();
  for (const std::string& name : names) {
    // Not null: each name passed findVariable when the request was read.
    const Variable& variable = *findVariable(name);
    json byCountry = json::object();
    for (int country = 0; country <= countryCount; ++country) {
      // A country asked for that has no row for this variable is left out of its object, without
      // an error.
      if (!hasRowFor(variable.scope, country) || !shown[static_cast<size_t>(country)]) continue;
      json values = json::array();
      for (int year = 1; year <= finalYear; ++year) {
        const std::optional<double> value = collector.value(name, country, year);
        // A year without a finite value is null rather than skipped, so the list keeps finalYear
        // entries and the position gives the year: entry 0 is year 1, entry 4 is year 5.
        values.push_back(value && std::isfinite(*value) ? json(*value) : json(nullptr));
      }
      byCountry[std::string(countryId(country))] = std::move(values);
    }
    series[name] = std::move(byCountry);
  }
  return json({{"stop", stopJson(outcome)}, {"series", series}}).dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string ExplorerApi::scenarioFile(const std::string& body) const {
  try {
    // Builds the changed world but does not run it. A RequestError from parsed or changesOf passes
    // the catch below with its own status.
    return scenarioFileText(scenarioWorld(base_, changesOf(parsed(body))));
  } catch (const ScenarioRefusal& refusal) {
    throw RequestError(422, refusal.what());
  }
}

std::string ExplorerApi::csv(const std::string& body) const {
  ChangedWorld world;
  try {
    world = scenarioWorld(base_, changesOf(parsed(body)));
  } catch (const ScenarioRefusal& refusal) {
    throw RequestError(422, refusal.what());
  }
  VariableCollector collector;
  // The outcome is not looked at: a run that stops early still answers with the CSV of what the
  // collector holds.
  runBounded(world, collector, settings_.timeLimit);
  return dataCsv(collector);
}

std::string ExplorerApi::readScenario(const std::string& body) const {
  const json request = parsed(body);
  const auto text = request.find("text");
  const auto name = request.find("name");
  if (text == request.end() || !text->is_string() || (name != request.end() && !name->is_string()))
    throw RequestError(400, "a scenario is {\"name\": FILE, \"text\": TEXT}");
  std::vector<ChangeRequest> changes;
  try {
    const std::string fileName = name == request.end() ? "scenario" : name->get<std::string>();
    // Only the text is parsed, without base_: each change is written back as the argument a "set"
    // or "scale" request carries, and is checked against the world when such a request comes.
    for (const Change& change : parseScenarioText(text->get<std::string>(), fileName))
      changes.push_back({change.kind, changeArgument(change.pattern, change.value, change.years)});
  } catch (const ScenarioError& error) {
    throw RequestError(422, error.what());
  }
  return json({{"changes", changesJson(changes)}}).dump(-1, ' ', false, json::error_handler_t::replace);
}

// The match is on the exact text that ensemble lists: a listed "runs/a" is not found as "runs/a/".
// The search is repeated at each call, so an ensemble written after the start is found too.
fs::path ExplorerApi::ensembleDirectory(const std::string& path) const {
  // Only a directory of the list: nothing the page sends is made a path.
  for (const fs::path& directory : findEnsembles(settings_.ensembles))
    if (directory.string() == path) return directory;
  throw RequestError(403, "no ensemble " + path + " under the directories the explorer was given");
}

std::string ExplorerApi::ensemble(const std::string& path) const {
  // An empty path, which is also what a request without one gives, asks for the list of ensembles.
  if (path.empty()) {
    json list = json::array();
    for (const fs::path& directory : findEnsembles(settings_.ensembles)) list.push_back(directory.string());
    return json({{"ensembles", list}}).dump(-1, ' ', false, json::error_handler_t::replace);
  }
  // Stays outside the try: RequestError is a std::runtime_error, so the catch below would turn its
  // 403 into 422. The same holds in fan and point.
  const fs::path directory = ensembleDirectory(path);
  try {
    json view = ensembleOverview(directory);
    view["path"] = path;
    return view.dump(-1, ' ', false, json::error_handler_t::replace);
  } catch (const std::runtime_error& error) {
    throw RequestError(422, error.what());
  }
}

std::string ExplorerApi::fan(const std::string& path, const std::string& variable, const std::string& country) const {
  const fs::path directory = ensembleDirectory(path);
  try {
    return ensembleFan(directory, variable, country).dump(-1, ' ', false, json::error_handler_t::replace);
  } catch (const std::runtime_error& error) {
    throw RequestError(422, error.what());
  }
}

std::string ExplorerApi::point(const std::string& path, const std::string& run) const {
  const fs::path directory = ensembleDirectory(path);
  const std::optional<long long> number = parseInteger(run);
  if (!number) throw RequestError(400, "the run is not a number: " + run);
  try {
    // base_ is passed along because the changes only make the run again on the world the ensemble
    // was made of; another world ends as 422.
    return json({{"run", *number}, {"changes", changesJson(designPointChanges(directory, *number, base_))}}).dump(-1, ' ', false, json::error_handler_t::replace);
  } catch (const std::runtime_error& error) {
    throw RequestError(422, error.what());
  }
}
