/*
 * Computes outcomes from the series an ensemble kept and writes them as run,outcome,value rows.
 * addOutcomesCommand binds the options and returns a function that first checks the directory, the
 * expressions and the variables they read. It then goes through the data once, gathering one run's
 * values and passing them to writeRun when the run number changes, so the values held are those of
 * a single run and not of the ensemble. No result is written until the checks have passed.
 */
#include "ensemble/outcomesCommand.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "analysis/analysisDesign.h"
#include "data/csvText.h"
#include "ensemble/analyse.h"
#include "outcomes/outcomeExpression.h"
#include "running/ensembleDirectory.h"

namespace fs = std::filesystem;

namespace {

struct Named {
  std::string name;
  OutcomeExpression expression;
};

int refuse(int code, const std::string& what) {
  std::fprintf(stderr, "worldsim-ensemble: outcomes: %s\n", what.c_str());
  return code;
}

// Writes the outcomes of one run's values.
void writeRun(std::ostream& out, long run, const ValueTable& values, const std::vector<Named>& outcomes) {
  for (const Named& outcome : outcomes) {
    // An outcome without a value for this run gets no row at all, rather than a row with an empty
    // field.
    if (!outcome.expression.isTrajectory()) {
      if (const std::optional<double> value = outcome.expression.value(values))
        out << run << ',' << csvField(outcome.name) << ',' << shortestReal(*value) << '\n';
      continue;
    }
    const Trajectory series = outcome.expression.trajectory(values);
    // Both ends are included, and years without a value are skipped: an outcome p with values for
    // 2000 and 2002 only gives p[2000] and p[2002].
    for (int year = series.first; year <= series.last; ++year)
      if (const std::optional<double> value = series.at(year))
        out << run << ',' << csvField(outcome.name + "[" + std::to_string(year) + "]") << ',' << shortestReal(*value)
            << '\n';
  }
}

}  // namespace

std::function<int()> addOutcomesCommand(CLI::App& command) {
  struct Settings {
    std::string outDir, output;
    std::vector<std::string> definitions;
  };
  // Shared, because the parse fills the settings and the returned function reads them after
  // addOutcomesCommand has ended.
  auto settings = std::make_shared<Settings>();
  command.add_option("OUTDIR", settings->outDir, "ensemble output directory")->required();
  command.add_option("OUTCOME", settings->definitions, "NAME=EXPRESSION of the outcome language (docs/outcomes.md)")
      ->required();
  command.add_option("-o,--output", settings->output, "write run,outcome,value to FILE (default: standard output)")
      ->type_name("FILE");
  command.footer(
      "Computes each outcome from the series of every run that OUTDIR/data.csv keeps (the design's [data]\n"
      "variables), as run,outcome,value for analyse --outcomes FILE; a trajectory gives NAME[YEAR] a year.\n"
      "Exit codes: 0 done; 1 an error while reading or writing; 4 OUTDIR holds no ensemble or no data.csv;\n"
      "64 a bad command line, a bad expression or one of a variable data.csv does not keep.");
  return [settings] {
    const fs::path outDir = settings->outDir;
    if (!fs::exists(outDir / ensembleFiles::design))
      return refuse(notAnEnsembleExit, outDir.string() + " is not an ensemble output directory: it has no " +
                                           ensembleFiles::design);
    AnalysisDesign design;
    try {
      design = analysisDesignOf(outDir / ensembleFiles::design);
    } catch (const EnsembleFileError& error) {
      return refuse(notAnEnsembleExit, error.what());
    }
    OutcomeContext context;
    context.base = fs::current_path();
    std::vector<Named> outcomes;
    for (const std::string& definition : settings->definitions) {
      // The split is at the first equals sign and later ones stay in the expression: x=a=b names x
      // and passes on a=b. An empty name is refused.
      const std::size_t equals = definition.find('=');
      if (equals == std::string::npos || equals == 0)
        return refuse(usageExit, "'" + definition + "': an outcome is NAME=EXPRESSION");
      const std::string name = definition.substr(0, equals);
      try {
        outcomes.push_back({name, parseOutcome(definition.substr(equals + 1), context)});
      } catch (const OutcomeError& error) {
        return refuse(usageExit, error.what());
      }
      // Checked up front, so the user hears which variable was not kept before any output is
      // written.
      for (const Variable* variable : outcomes.back().expression.variables()) {
        const std::string variableName(variable->name);
        const bool kept = std::find(design.dataVariables.begin(), design.dataVariables.end(), "*") !=
                              design.dataVariables.end() ||
                          std::find(design.dataVariables.begin(), design.dataVariables.end(), variableName) !=
                              design.dataVariables.end();
        if (!kept)
          return refuse(usageExit, "outcome '" + name + "' reads " + variableName +
                                       ", which the ensemble's data.csv does not keep (the design's [data] "
                                       "variables choose what it keeps)");
      }
      // From here on, later definitions can refer to this outcome by name, so their order on the
      // command line matters. A repeated name replaces the earlier one for them, while both are
      // still written.
      context.named.insert_or_assign(name, outcomes.back().expression);
    }
    std::ifstream data(outDir / ensembleFiles::data, std::ios::binary);
    if (!data) return refuse(notAnEnsembleExit, (outDir / ensembleFiles::data).string() + " cannot be read: the "
                                                "ensemble kept no data (give the design [data] variables)");
    std::ofstream file;
    if (!settings->output.empty()) {
      // Opening truncates the file, so it waits until the design, the expressions and the data
      // file have been accepted; a refused command leaves an earlier result alone.
      file.open(settings->output, std::ios::binary);
      if (!file) return refuse(1, "cannot write " + settings->output);
    }
    std::ostream& out = settings->output.empty() ? std::cout : file;
    out << "run,outcome,value\n";
    // A run's rows stand together in data.csv: one run's values at a time.
    ValueTable values;
    // Below zero means that no run has been met yet, so the first row does not set off writing an
    // empty table.
    long current = -1;
    std::string line;
    std::getline(data, line);  // the header
    while (std::getline(data, line)) {
      // getline leaves the carriage return of a CRLF line end, which would become part of the last
      // field.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const std::size_t comma = line.find(',');
      const std::optional<long long> run = parseInteger(std::string_view(line).substr(0, comma));
      if (!run || comma == std::string::npos) continue;
      if (*run != current) {
        if (current >= 0) writeRun(out, current, values, outcomes);
        values = ValueTable();
        current = *run;
      }
      // The table gets the row without its run number: 7,2000,World,x,1.5 adds 2000,World,x,1.5 to
      // the values of run 7.
      values.addDataRow(std::string_view(line).substr(comma + 1));
    }
    // The last run has no row of another run after it to set off its writing.
    if (current >= 0) writeRun(out, current, values, outcomes);
    // Flushed first, so that a write failing only at the end is seen by the test.
    out.flush();
    if (!out) return refuse(1, "cannot write " + (settings->output.empty() ? std::string("the output") : settings->output));
    return 0;
  };
}
