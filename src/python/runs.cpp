#include "python/runs.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <functional>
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
#include "scenario/recordedWorldRun.h"
#include "scenario/scenarioRun.h"

namespace py = pybind11;

py::object stopOf(const RunOutcome& outcome) {
  if (outcome.completed()) return py::none();
  const RunStop& stop = *outcome.stop;
  // Country 0 means that the stop belongs to no country, so Python gets None instead of an id.
  const py::object country =
      stop.country == 0 ? py::none() : py::object(py::str(std::string(countryId(stop.country))));
  return py::make_tuple(stop.number, stop.year, decoded(stop.routine), country,
                        decoded(stop.message));
}

namespace {

using Names = std::optional<std::vector<std::string>>;
using AgesWord = std::optional<std::string>;  // "single", "five-year" or none

AgeSet ageSetOf(const AgesWord& word) {
  if (!word) return AgeSet::none;
  const std::optional<AgeSet> set = ageSetOfWord(*word);
  if (!set) throw py::value_error("ages is \"single\", \"five-year\" or None, not \"" + *word + "\"");
  return *set;
}

// The values kept, as columns: year, country index (0 = world), the index
// of the variable in the dictionary, value; in the data file's order.
py::tuple columnsOf(const VariableCollector& collector) {
  // The first pass only counts, so that the arrays can be allocated at their final size; the
  // second must visit the same rows, because the unchecked accessors below do not test `at`
  // against the size.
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
  // A row's variable must point into the sequence variables() returns: its distance from the first
  // element is the index, so the third variable gives 2.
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

// Looks at the interpreter's signals at the end of each year of a run in
// the calling thread, the interpreter free meanwhile: Ctrl-C (the exception
// its handler raises, KeyboardInterrupt) asks the run to stop at the start
// of the next year, and is raised once the run has stopped.
class InterpreterSignals final : public RunObserver {
 public:
  void observe(RunMoment, const ModelState&, int) override {
    if (raised_) return;
    const py::gil_scoped_acquire interpreter;
    if (PyErr_CheckSignals() == 0) return;
    raised_.emplace();  // takes the exception from the interpreter
    stop_.request(interruptStop);
  }
  bool watches(RunMoment moment) const override { return moment == RunMoment::yearEnd; }

  const StopRequest* request() const { return &stop_; }

  void raiseIfRaised() {
    if (raised_) throw *raised_;
  }

 private:
  StopRequest stop_;
  std::optional<py::error_already_set> raised_;
};

// Runs `world` with a collector of `names` (all variables when none, no
// collector for an empty list);
// returns (stop, columns).
template <typename Run>
py::tuple collected(const Names& names, const AgesWord& ages,
                    const std::optional<std::string>& reportsTo, Run run) {
  std::vector<std::string_view> kept;
  if (names) kept.assign(names->begin(), names->end());
  VariableCollector collector(kept, ageSetOf(ages));
  InterpreterSignals signals;
  RunOutput output;
  output.reportDirectory = reportsTo;
  output.stop = signals.request();
  RunObserver* const observers[] = {&signals, &collector};
  // An empty list of names keeps none: the run goes without the collector.
  const bool keepsNone = names && names->empty();
  RunOutcome outcome;
  {
    py::gil_scoped_release interpreterFree;
    outcome = run(output, Observers(observers).first(keepsNone ? 1 : 2));
  }
  signals.raiseIfRaised();
  return py::make_tuple(stopOf(outcome), columnsOf(collector));
}

// The run of a world whose reports go into `directory`, which first
// receives the world's input files and changes.txt (`record` makes them), as
// the program's --out with changes; a failure to make or write them is the
// run's stop.
RunOutcome recordedRun(const std::function<RecordedWorld()>& record, const std::string& directory,
                       Observers observers, const StopRequest* stop) {
  const auto files = std::make_unique<RunFiles>();
  files->console.silent = true;
  return runRecordedWorld(*files, record, directory, observers, {}, stop);
}

py::tuple runChanged(const ChangedWorld& world, const std::optional<std::string>& reportsTo,
                     const Names& names, const AgesWord& ages) {
  return collected(names, ages, reportsTo, [&](const RunOutput& output, Observers observers) {
    const std::optional<std::string>& directory = output.reportDirectory;
    if (directory && recordsTheRun(!world.changes.empty(), world.directory, *directory)) {
      return recordedRun([&] { return recordOfChangedWorld(world, *directory); }, *directory, observers,
                         output.stop);
    }
    return runWorld(world.run, output, observers);
  });
}

py::tuple runDirectory(const std::string& directory, const std::optional<std::string>& reportsTo,
                       const Names& names, const AgesWord& ages) {
  return collected(names, ages, reportsTo, [&](const RunOutput& output, Observers observers) {
    const std::optional<std::string>& into = output.reportDirectory;
    if (into && recordsTheRun(false, directory, *into)) {
      const ChangedWorld world = readChangedWorld(directory);
      return recordedRun([&] { return recordOfChangedWorld(world, *into); }, *into, observers, output.stop);
    }
    return runWorldIn(directory, output, observers);
  });
}

}  // namespace

void defineRuns(py::module_& module) {
  module.def("run", &runChanged, py::arg("world"), py::arg("reports_to") = py::none(),
             py::arg("variables") = py::none(), py::arg("ages") = py::none());
  module.def("run_directory", &runDirectory, py::arg("directory"),
             py::arg("reports_to") = py::none(), py::arg("variables") = py::none(),
             py::arg("ages") = py::none());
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
