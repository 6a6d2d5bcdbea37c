// The module _worldsim under the Python package worldsim: worlds and their
// changes, the input table and the variable dictionary, as plain values.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "data/variables.h"
#include "model/mathVariant.h"
#include "model/runError.h"
#include "python/analysis.h"
#include "python/manyRuns.h"
#include "python/runs.h"
#include "python/texts.h"
#include "scenario/changedWorld.h"
#include "scenario/inputNames.h"
#include "scenario/inputsReference.h"
#include "scenario/scenarioError.h"

namespace py = pybind11;

namespace {

// Builds the Python strings explicitly. pybind11's own conversion of std::string is strict UTF-8
// and would throw on other bytes, which a world's files may hold.
std::vector<py::str> decodedAll(const std::vector<std::string>& texts) {
  std::vector<py::str> all;
  for (const std::string& text : texts) all.push_back(decoded(text));
  return all;
}

// Raises the package's exception `type` (worldsim/_errors.py) with the
// command line's message and exit code.
void raise(const char* type, const std::string& message, int exitCode) {
  // The class is looked up in the Python package when an error is raised, so its constructor must
  // accept a message and an exit code. The finished instance is then set as the pending Python
  // error.
  const py::object error =
      py::module_::import("worldsim._errors").attr(type)(decoded(message), exitCode);
  PyErr_SetObject(error.get_type().ptr(), error.ptr());
}

void translateErrors(std::exception_ptr thrown) {
  try {
    if (thrown) std::rethrow_exception(thrown);
  } catch (const ScenarioError& error) {
    raise("InputError", error.what(), error.exitCode);
  } catch (const RunError& error) {
    const std::string message = runtimeErrorLine(error.number, stopMessage(error));
    raise(error.number == invalidNumericFormat ? "InputError" : "WorldFileError", message,
          error.number);
  }
}

using Assignments = std::vector<std::pair<std::string, std::string>>;
using WithWarnings = std::pair<ChangedWorld, std::vector<py::str>>;

// Leaves the given world as it is and returns a new one with the warnings, so Python code may keep
// several worlds derived from the same parent.
WithWarnings changedBy(const ChangedWorld& world, const std::vector<Change>& changes) {
  std::vector<std::string> warnings;
  ChangedWorld changed = withChanges(world, changes, warnings);
  return {std::move(changed), decodedAll(warnings)};
}

// (name, value) pairs, the value's text as on the command line, all read
// before any is made; from year `first` on, along a line to year `last`
// when it is later (1 and 1: the world the run starts from).
WithWarnings withAssignments(const ChangedWorld& world, const std::string& kind,
                             const Assignments& assignments, const std::string& origin, int first,
                             int last) {
  // Checked up front because the choice below treats whatever is not "set" as a scale.
  if (kind != "set" && kind != "scale") throw py::value_error("kind is 'set' or 'scale'");
  std::vector<Change> changes;
  for (const auto& [name, value] : assignments) {
    changes.push_back(makeChange(kind == "set" ? ChangeKind::set : ChangeKind::scale, name, value,
                                 origin, ChangeYears{first, last}));
  }
  return changedBy(world, changes);
}

// Strips spaces but not tabs or line ends; a text of nothing but spaces becomes empty.
std::string trailingBlanksRemoved(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// (name, value) of every input in file order: a number, or a country's name.
std::vector<std::pair<std::string, py::object>> valuesOf(const ChangedWorld& world) {
  // The located values and namedInputs() are matched by position, so both must keep the same
  // order. A difference would put values under wrong names without an error.
  const std::vector<InputValue> values = locateValues(world.texts);
  std::vector<std::pair<std::string, py::object>> named;
  for (size_t i = 0; i < values.size(); ++i) {
    const NamedInput& input = namedInputs()[i];
    named.emplace_back(input.name, input.definition->isText
                                       ? py::object(decoded(trailingBlanksRemoved(values[i].text)))
                                       : py::object(py::float_(values[i].number)));
  }
  return named;
}

// (name or pattern, operation, value, first year, last year, origin) of
// every change, in order.
py::list changesOf(const ChangedWorld& world) {
  py::list changes;
  for (const Change& change : world.changes) {
    const char* operation = change.kind == ChangeKind::set ? "=" : "*=";
    changes.append(py::make_tuple(decoded(change.pattern), operation, decoded(change.value),
                                  change.years.first, change.years.last, decoded(change.origin)));
  }
  return changes;
}

// (name, before, after) of every value that differs from the world read.
py::list changedValues(const ChangedWorld& world) {
  py::list changed;
  // A world without changes answers at once, without working out its effective values.
  if (world.changes.empty()) return changed;
  for (const AppliedChange& applied : effectiveWorld(world).changed) {
    changed.append(py::make_tuple(applied.input->name,
                                  decoded(trailingBlanksRemoved(applied.before)),
                                  decoded(trailingBlanksRemoved(applied.after))));
  }
  return changed;
}

// The number of the pickled state's format, in front of it.
constexpr int pickleFormat = 2;

// What a world is made of: the files read and the changes, as bytes (a
// file or a scenario line need not be UTF-8).

py::tuple stateOf(const ChangedWorld& world) {
  py::list changes;
  for (const Change& change : world.changes) {
    changes.append(py::make_tuple(py::bytes(change.kind == ChangeKind::set ? "set" : "scale"),
                                  py::bytes(change.pattern), py::bytes(change.value),
                                  py::bytes(change.origin), change.years.first,
                                  change.years.last));
  }
  py::list recorded;  // the changes in later years of a recorded run read
  for (const TimedChange& t : world.read.timedChanges) {
    recorded.append(py::make_tuple(static_cast<int>(t.section), t.country, t.index, t.scales,
                                   t.number, t.firstYear, t.lastYear));
  }
  return py::make_tuple(pickleFormat, py::bytes(world.directory), py::bytes(world.read.inputName),
                        py::bytes(world.read.input), py::bytes(world.read.inpopName),
                        py::bytes(world.read.inpop), changes, recorded);
}

[[noreturn]] void refusePickle(const std::string& why) {
  throw py::value_error("cannot unpickle the world: " + why);
}

TimedChange timedChangeOf(py::handle state) {
  const py::tuple t = py::reinterpret_borrow<py::tuple>(state);
  const TimedChange change{static_cast<InputSection>(t[0].cast<int>()), t[1].cast<int>(), t[2].cast<int>(),
                           t[3].cast<bool>(), t[4].cast<double>(), t[5].cast<int>(), t[6].cast<int>()};
  for (const NamedInput& input : namedInputs())
    if (input.section == change.section && input.country == change.country && input.index == change.index)
      return change;
  refusePickle("a change in a later year names no input");
}

// The world again, its changes made anew on the files read. The state of
// format 1 had no number in front.
ChangedWorld worldOf(const py::tuple& pickled) {
  const bool numbered = pickled.size() == 8;
  if (!numbered && pickled.size() != 7) refusePickle("it is not a pickled world");
  const int format = numbered ? pickled[0].cast<int>() : 1;
  if (format != pickleFormat && format != 1) {
    refusePickle("it was pickled in format " + std::to_string(format) + " (by another version of worldsim); this "
                 "one reads formats 1 and " + std::to_string(pickleFormat));
  }
  const py::tuple state = numbered ? py::tuple(pickled[py::slice(1, 8, 1)]) : pickled;
  const auto text = [&](size_t i) { return state[i].cast<std::string>(); };
  ChangedWorld world;
  world.directory = text(0);
  world.read = {text(1), text(2), text(3), text(4), {}, {}};
  for (const py::handle timed : state[6]) world.read.timedChanges.push_back(timedChangeOf(timed));
  world.texts = world.run = world.read;
  std::vector<Change> changes;
  for (const py::handle change : state[5]) {
    const auto part = [&](size_t i) { return change[py::int_(i)].cast<std::string>(); };
    const ChangeYears years{change[py::int_(4)].cast<int>(), change[py::int_(5)].cast<int>()};
    if (part(0) != "set" && part(0) != "scale") refusePickle("a change of the unknown kind '" + part(0) + "'");
    changes.push_back(makeChange(part(0) == "set" ? ChangeKind::set : ChangeKind::scale, part(1),
                                 part(2), part(3), years));
  }
  std::vector<std::string> warnings;
  return withChanges(world, changes, warnings);
}

// The input table, one column a key, a row for every named input.
py::dict inputTable() {
  // Parallel columns: each pass of the loop must append exactly one element to every list, or the
  // rows would shift against each other.
  py::list name, country, unit, range, low, high, role, meaning;
  for (const NamedInput& input : namedInputs()) {
    const InputDefinition& d = *input.definition;
    name.append(input.name);
    country.append(std::string(countryId(input.country)));
    unit.append(d.unit);
    range.append(describeRange(d));
    // A text input has no numeric bounds and gets None; the other branch is wrapped in py::object
    // so that both sides have a common type.
    low.append(d.isText ? py::none() : py::object(py::float_(d.low)));
    high.append(d.isText ? py::none() : py::object(py::float_(d.high)));
    role.append(roleText(d.use));
    meaning.append(d.meaning);
  }
  py::dict table;
  table["name"] = name;
  table["country"] = country;
  table["unit"] = unit;
  table["range"] = range;
  table["low"] = low;
  table["high"] = high;
  table["role"] = role;
  table["meaning"] = meaning;
  return table;
}

std::string reportColumnOf(const Variable& variable) {
  // A variable that appears in no report gets an empty text, which keeps its row in the table;
  // otherwise the report files come first, then the column's name.
  if (variable.reportColumn == nullptr) return "";
  return reportFilesOf(*variable.reportColumn) + " " + std::string(variable.reportColumn->variable);
}

// The variable dictionary, one column a key.
py::dict variableTable() {
  py::list name, unit, countries, steps, taken, report, ages, meaning;
  for (const Variable& variable : variables()) {
    name.append(std::string(variable.name));
    unit.append(std::string(variable.unit));
    countries.append(std::string(scopeDescription(variable.scope)));
    steps.append(std::string(variable.steps));
    taken.append(std::string(momentDescription(variable.moment)));
    report.append(reportColumnOf(variable));
    ages.append(std::string(ageSetWord(variable.set)));
    meaning.append(std::string(variable.meaning));
  }
  py::dict table;
  table["name"] = name;
  table["unit"] = unit;
  table["countries"] = countries;
  table["steps"] = steps;
  table["taken"] = taken;
  table["report"] = report;
  table["ages"] = ages;
  table["meaning"] = meaning;
  return table;
}

}  // namespace

PYBIND11_MODULE(_worldsim, module) {
  module.doc() = "worldsim's engine; use the package worldsim, which wraps it.";
  module.attr("__version__") = WORLDSIM_VERSION;
  py::register_exception_translator(translateErrors);

  py::class_<ChangedWorld>(module, "World")
      .def_property_readonly("directory",
                             [](const ChangedWorld& w) { return decoded(w.directory); })
      .def_property_readonly("input_text",
                             [](const ChangedWorld& w) { return py::bytes(w.texts.input); })
      .def_property_readonly("inpop_text",
                             [](const ChangedWorld& w) { return py::bytes(w.texts.inpop); })
      .def("with_assignments", &withAssignments, py::arg("kind"), py::arg("assignments"),
           py::arg("origin"), py::arg("first") = 1, py::arg("last") = 1)
      .def("with_scenario",
           [](const ChangedWorld& world, const std::string& path) {
             return changedBy(world, readScenarioFile(path));
           })
      .def("values", &valuesOf)
      .def("changes", &changesOf)
      .def("changed", &changedValues)
      .def(py::pickle(&stateOf, &worldOf));

  module.def("read_world", &readChangedWorld, py::arg("directory"));
  module.def("number_text", &numberText, py::arg("value"));
  // "" where exp and log are those the kept outputs were made with.
  module.def("math_variant_warning",
             [] { return mathReproducesKeptOutputs() ? std::string() : mathVariantWarning(); });
  module.def("inputs_matching", [](const std::string& pattern) {
    std::vector<std::string> names;
    for (const NamedInput* input : inputsMatching(pattern)) names.push_back(input->name);
    return names;
  }, py::arg("pattern"));
  module.def("input_table", &inputTable);
  defineRuns(module);
  defineManyRuns(module);
  defineAnalysis(module);
  module.def("variable_table", &variableTable);
}
