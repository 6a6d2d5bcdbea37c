#include "python/runs.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/variableCollector.h"
#include "data/variables.h"
#include "model/runError.h"
#include "python/texts.h"
#include "run/runFiles.h"
#include "run/runWorld.h"
#include "scenario/changedWorld.h"
#include "scenario/scenarioRun.h"

namespace py = pybind11;

py::object stopOf(const RunOutcome& outcome) {
  if (outcome.completed()) return py::none();
  const RunStop& stop = *outcome.stop;
  const py::object country =
      stop.country == 0 ? py::none() : py::object(py::str(std::string(countryId(stop.country))));
  return py::make_tuple(stop.number, stop.year, decoded(stop.routine), country,
                        decoded(stop.message));
}

namespace {

using Names = std::optional<std::vector<std::string>>;

// The values kept, as columns: year, country index (0 = world), the index
// of the variable in the dictionary, value; in the data file's order.
py::tuple columnsOf(const VariableCollector& collector) {
  py::ssize_t count = 0;
  collector.forEachRow([&](const VariableCollector::Row&) { ++count; });
  py::array_t<int64_t> years(count);
  py::array_t<int8_t> countries(count);
  py::array_t<int16_t> names(count);
  py::array_t<double> values(count);
  auto year = years.mutable_unchecked<1>();
  auto country = countries.mutable_unchecked<1>();
  auto name = names.mutable_unchecked<1>();
  auto value = values.mutable_unchecked<1>();
  const Variable* first = variables().data();
  py::ssize_t at = 0;
  collector.forEachRow([&](const VariableCollector::Row& row) {
    year(at) = row.year;
    country(at) = static_cast<int8_t>(row.country);
    name(at) = static_cast<int16_t>(row.variable - first);
    value(at) = row.value;
    ++at;
  });
  return py::make_tuple(years, countries, names, values);
}

// Runs `world` with a collector of `names` (all variables when none, no
// collector for an empty list);
// returns (stop, columns).
template <typename Run>
py::tuple collected(const Names& names, const std::optional<std::string>& reportsTo, Run run) {
  std::vector<std::string_view> kept;
  if (names) kept.assign(names->begin(), names->end());
  VariableCollector collector(kept);
  RunOutput output;
  output.reportDirectory = reportsTo;
  RunObserver* const observers[] = {&collector};
  // An empty list of names keeps none: the run goes without a collector.
  const bool keepsNone = names && names->empty();
  RunOutcome outcome;
  {
    py::gil_scoped_release interpreterFree;
    outcome = run(output, keepsNone ? Observers() : Observers(observers));
  }
  return py::make_tuple(stopOf(outcome), columnsOf(collector));
}

// The run of a changed world whose reports go into `directory`, which first
// receives the world's input files and changes.txt, as the program's --out
// with changes; a failure to write them is the run's stop.
RunOutcome recordedRun(const ChangedWorld& world, const std::string& directory, Observers observers) {
  const auto files = std::make_unique<RunFiles>();
  files->console.silent = true;
  try {
    recordChangedWorld(world, directory, files->outputLock);
    openRunFiles(*files, world.texts, directory);
  } catch (const RunError& error) {
    RunStop stop;  // before the first year, in no routine or country
    stop.number = error.number;
    stop.message = std::string(errorDescription(error.number)) + " (" + error.what() + ")";
    return {stop};
  }
  return runWorld(*files, observers);
}

py::tuple runChanged(const ChangedWorld& world, const std::optional<std::string>& reportsTo,
                     const Names& names) {
  return collected(names, reportsTo, [&](const RunOutput& output, Observers observers) {
    if (output.reportDirectory && !world.changes.empty())
      return recordedRun(world, *output.reportDirectory, observers);
    return runWorld(world.texts, output, observers);
  });
}

py::tuple runDirectory(const std::string& directory, const std::optional<std::string>& reportsTo,
                       const Names& names) {
  return collected(names, reportsTo, [&](const RunOutput& output, Observers observers) {
    return runWorldIn(directory, output, observers);
  });
}

}  // namespace

void defineRuns(py::module_& module) {
  module.def("run", &runChanged, py::arg("world"), py::arg("reports_to") = py::none(),
             py::arg("variables") = py::none());
  module.def("run_directory", &runDirectory, py::arg("directory"),
             py::arg("reports_to") = py::none(), py::arg("variables") = py::none());
  module.def("variable_names", [] {
    std::vector<std::string> names;
    for (const Variable& variable : variables()) names.emplace_back(variable.name);
    return names;
  });
  module.def("country_ids", [] {
    std::vector<std::string> ids;
    for (int country = 0; country <= countryCount; ++country) ids.emplace_back(countryId(country));
    return ids;
  });
}
