/*
 * Lets Python run the analysis of an ensemble directory and get back its exit code and printed
 * summary. The arguments are first turned into AnalyseOptions, then the directory's files are
 * checked, and only then is std::cout redirected and the analysis run without the interpreter
 * lock. Errors leave as C++ exceptions, which pybind11 turns into Python ones.
 */
#include "python/analysis.h"

#include <pybind11/stl.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/analysisDesign.h"
#include "analysis/discovery.h"
#include "analysis/policySummary.h"
#include "ensemble/analyse.h"
#include "running/ensembleDirectory.h"

namespace py = pybind11;
namespace fs = std::filesystem;

namespace {

// The analysis of the ensemble in `outDir` by the command line's own
// function: (exit code, the summary it printed). Throws ValueError for a
// bad condition and RuntimeError (with exit code 4 in its text's stead:
// the caller's) for a directory that holds no ensemble.
py::tuple analyseDirectory(const std::string& outDir, const std::optional<std::string>& discover,
                           const std::vector<std::string>& meets, bool lowerIsBetter, bool charts,
                           const std::optional<int>& resamples, const std::optional<std::uint64_t>& seed,
                           const std::optional<double>& confidence) {
  AnalyseOptions options;
  if (discover) options.discover = std::make_shared<DiscoveryCondition>(parseCondition(*discover));
  for (const std::string& text : meets) {
    auto condition = std::make_shared<DiscoveryCondition>(parseCondition(text));
    // An empty outcome here means the condition is not about a single outcome; pybind11 raises the
    // invalid_argument as ValueError.
    if (conditionOutcome(*condition).empty())
                  throw std::invalid_argument("a policy meets a condition of one outcome, as 'catch_up > 1'");
    options.meets.push_back(std::move(condition));
  }
  options.lowerIsBetter = lowerIsBetter;
  options.charts = charts;
  // An argument passed as None leaves the default of AnalyseOptions in place.
  if (resamples) options.bootstrap.resamples = *resamples;
  if (seed) options.bootstrap.seed = *seed;
  if (confidence) options.bootstrap.level = *confidence;
  // Stops at the first of the four files that is absent, so the message names one even if several
  // are.
  for (const char* name : {ensembleFiles::design, ensembleFiles::designTable, ensembleFiles::status,
                           ensembleFiles::outcomes})
    if (!fs::exists(fs::path(outDir) / name))
      throw NotAnEnsembleError(outDir + " is not an ensemble output directory: it has no " + name);
  std::ostringstream printed;
  int code = 0;
  {
    // The summary the command line prints, kept for the caller.
    std::streambuf* const standard = std::cout.rdbuf(printed.rdbuf());
    try {
      // Declared inside the try block so that unwinding takes the lock back before a handler runs.
      py::gil_scoped_release interpreterFree;
      const AnalysisDesign design = analysisDesignOf(fs::path(outDir) / ensembleFiles::design);
      code = analyseEnsemble(outDir, design, options);
    } catch (const EnsembleFileError& error) {
      std::cout.rdbuf(standard);
      throw NotAnEnsembleError(error.what());
    } catch (...) {
      // Without this, std::cout would keep pointing at the buffer of `printed`, which dies with
      // this call.
      std::cout.rdbuf(standard);
      throw;
    }
    std::cout.rdbuf(standard);
  }
  return py::make_tuple(code, printed.str());
}

}  // namespace

void defineAnalysis(py::module_& module) {
  // Derived from RuntimeError, so a Python handler for that catches it too.
  py::register_exception<NotAnEnsembleError>(module, "NotAnEnsembleError", PyExc_RuntimeError);
  // No argument has a default, so the caller passes all eight, with None for an optional one.
  module.def("analyse_directory", &analyseDirectory, py::arg("outdir"), py::arg("discover"), py::arg("meets"),
             py::arg("lower_is_better"), py::arg("charts"), py::arg("resamples"), py::arg("seed"),
             py::arg("confidence"));
}
