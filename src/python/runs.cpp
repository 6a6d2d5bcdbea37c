#include "python/runs.h"

#include <pybind11/stl.h>

#include <optional>
#include <string>

#include "data/variables.h"
#include "python/texts.h"
#include "run/runWorld.h"
#include "scenario/changedWorld.h"

namespace py = pybind11;

namespace {

// (number, year, routine, country id or None, message), or None for a run
// that completed.
py::object stopOf(const RunOutcome& outcome) {
  if (outcome.completed()) return py::none();
  const RunStop& stop = *outcome.stop;
  const py::object country =
      stop.country == 0 ? py::none() : py::object(py::str(std::string(countryId(stop.country))));
  return py::make_tuple(stop.number, stop.year, decoded(stop.routine), country,
                        decoded(stop.message));
}

RunOutput outputTo(const std::optional<std::string>& reportDirectory) {
  RunOutput output;
  output.reportDirectory = reportDirectory;
  return output;
}

py::object runChanged(const ChangedWorld& world, const std::optional<std::string>& reportsTo) {
  const RunOutput output = outputTo(reportsTo);
  RunOutcome outcome;
  {
    py::gil_scoped_release interpreterFree;
    outcome = runWorld(world.texts, output);
  }
  return stopOf(outcome);
}

py::object runDirectory(const std::string& directory, const std::optional<std::string>& reportsTo) {
  const RunOutput output = outputTo(reportsTo);
  RunOutcome outcome;
  {
    py::gil_scoped_release interpreterFree;
    outcome = runWorldIn(directory, output);
  }
  return stopOf(outcome);
}

}  // namespace

void defineRuns(py::module_& module) {
  module.def("run", &runChanged, py::arg("world"), py::arg("reports_to") = py::none());
  module.def("run_directory", &runDirectory, py::arg("directory"),
             py::arg("reports_to") = py::none());
}
