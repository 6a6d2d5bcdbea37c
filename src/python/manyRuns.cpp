#include "python/manyRuns.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "data/variableCollector.h"
#include "designs/outcomeName.h"
#include "outcomes/outcomeExpression.h"
#include "python/runs.h"
#include "run/runWorld.h"
#include "scenario/changedWorld.h"

namespace py = pybind11;

namespace {

// What the runs share: the worlds, the outcomes and the results by run.
struct Batch {
  std::vector<const ChangedWorld*> worlds;
  std::vector<Outcome> outcomes;
  std::vector<std::string_view> collected;  // the outcomes' variables, each once
  std::vector<double> values;               // [run][outcome]; NaN for none
  std::vector<RunOutcome> ends;             // by run
  std::atomic<size_t> next{0}, done{0};
  std::atomic<bool> cancelled{false};
  StopRequest stop;                         // of the runs under way, once cancelled
  std::mutex mutex;
  std::condition_variable finished;         // one more run done
};

void runOne(Batch& batch, size_t run) {
  VariableCollector collector(batch.collected);
  RunObserver* const observers[] = {&collector};
  RunOutput output;
  output.stop = &batch.stop;
  batch.ends[run] = runWorld(batch.worlds[run]->run, output, Observers(observers));
  // As the ensemble keeps them: none of a run that stopped.
  const bool completed = batch.ends[run].completed();
  for (size_t k = 0; k < batch.outcomes.size(); ++k) {
    const std::optional<double> value =
        completed ? outcomeValue(batch.outcomes[k], collector) : std::nullopt;
    batch.values[run * batch.outcomes.size() + k] = value ? *value : std::numeric_limits<double>::quiet_NaN();
  }
}

void work(Batch& batch) {
  for (size_t run; !batch.cancelled && (run = batch.next++) < batch.worlds.size();) {
    runOne(batch, run);
    {
      const std::lock_guard<std::mutex> lock(batch.mutex);
      ++batch.done;
    }
    batch.finished.notify_one();
  }
}

// Starts no more runs and stops those under way at the start of their next
// year.
void cancelRuns(Batch& batch, std::vector<std::thread>& threads) {
  batch.cancelled = true;
  batch.stop.request(interruptStop);
  py::gil_scoped_release interpreterFree;
  for (std::thread& thread : threads) thread.join();
}

// Waits for the runs, calling `progress(done)` (with the interpreter) at
// most every tenth of a second and when all are done; a signal's exception
// (KeyboardInterrupt) or the callback's own cancels the runs not started
// and stops those under way at the start of their next year.
void waitForRuns(Batch& batch, std::vector<std::thread>& threads, const py::object& progress) {
  size_t shown = 0;
  const size_t total = batch.worlds.size();
  try {
    while (true) {
      size_t done;
      {
        py::gil_scoped_release interpreterFree;
        std::unique_lock<std::mutex> lock(batch.mutex);
        batch.finished.wait_for(lock, std::chrono::milliseconds(100), [&] { return batch.done == total; });
        done = batch.done;
      }
      if (PyErr_CheckSignals() != 0) throw py::error_already_set();
      if (!progress.is_none() && done != shown) progress(done);
      shown = done;
      if (done == total) break;
    }
  } catch (...) {
    cancelRuns(batch, threads);
    throw;
  }
  py::gil_scoped_release interpreterFree;
  for (std::thread& thread : threads) thread.join();
}

// Runs `worlds` on `jobs` threads; returns the outcomes' values as a
// (runs, outcomes) array (NaN where a run has none) and each run's stop
// (None for one that completed). Throws OutcomeNameError before any run.
py::tuple runMany(const std::vector<const ChangedWorld*>& worlds, const std::vector<std::string>& outcomeNames,
                  int jobs, const py::object& progress) {
  Batch batch;
  batch.worlds = worlds;
  for (const std::string& name : outcomeNames) batch.outcomes.push_back(outcomeNamed(name));
  for (const Outcome& outcome : batch.outcomes)
    for (const Variable* read : outcome.expression->variables()) {
      const std::string_view variable = read->name;
      if (std::find(batch.collected.begin(), batch.collected.end(), variable) == batch.collected.end())
        batch.collected.push_back(variable);
    }
  batch.values.resize(worlds.size() * batch.outcomes.size());
  batch.ends.resize(worlds.size());
  std::vector<std::thread> threads;
  const size_t count = std::min<size_t>(static_cast<size_t>(std::max(jobs, 1)), worlds.size());
  threads.reserve(count);
  // The machine may refuse threads (a limit of processes or of memory): the
  // runs go on those that started.
  std::string refusal;
  for (size_t i = 0; i < count && refusal.empty(); ++i) {
    try {
      threads.emplace_back(work, std::ref(batch));
    } catch (const std::system_error& error) {
      refusal = error.code().message();
    }
  }
  if (threads.empty() && !worlds.empty()) {
    PyErr_SetString(PyExc_OSError, ("cannot start a thread for the runs: " + refusal).c_str());
    throw py::error_already_set();
  }
  if (!refusal.empty()) {
    const std::string warning = "run_many: " + std::to_string(threads.size()) + " of " + std::to_string(count) +
                                " threads started (" + refusal + "); the runs go on those";
    if (PyErr_WarnEx(PyExc_RuntimeWarning, warning.c_str(), 1) != 0) {
      cancelRuns(batch, threads);
      throw py::error_already_set();  // warnings turned into errors
    }
  }
  waitForRuns(batch, threads, progress);

  py::array_t<double> values({static_cast<py::ssize_t>(worlds.size()), static_cast<py::ssize_t>(batch.outcomes.size())});
  std::copy(batch.values.begin(), batch.values.end(), values.mutable_data());
  py::list stops;
  for (const RunOutcome& end : batch.ends) stops.append(stopOf(end));
  return py::make_tuple(values, stops);
}

}  // namespace

void defineManyRuns(py::module_& module) {
  module.def("run_many", &runMany, py::arg("worlds"), py::arg("outcomes"), py::arg("jobs"),
             py::arg("progress") = py::none());
  module.def("check_outcome", [](const std::string& name) { outcomeNamed(name); }, py::arg("name"));
  // What an expression of the outcome language is: one number or a
  // trajectory, its years, unit and the one series it reads (if one).
  module.def(
      "outcome_info",
      [](const std::string& text) {
        const OutcomeExpression expression = parseOutcome(text, OutcomeContext{{}, {}, false});
        py::dict info;
        info["trajectory"] = expression.isTrajectory();
        info["first_year"] = expression.firstYear();
        info["last_year"] = expression.lastYear();
        info["unit"] = expression.unit();
        info["series"] = expression.series();
        return info;
      },
      py::arg("text"));
}
