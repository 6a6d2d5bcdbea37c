/*
 * Turns an ensemble's output directory into sensitivity tables, a printed summary and charts, and
 * supplies the command line that asks for them. addAnalyseCommand binds the options to one shared
 * settings object and returns a callback that checks the directory, reads the design and hands
 * both to analyseEnsemble. There the design table is first matched to the design, then run
 * statuses and outcomes are read, and every later stage works on those same tables, matched by
 * row. The stages add their text to one summary, which is written and printed before the charts
 * are drawn. Bad input files are thrown as exceptions and turned into an exit code by the
 * callback, while bad option values end in a message and the usage exit code.
 */
#include "ensemble/analyse.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>

#include "charts/ensembleCharts.h"
#include "designs/designNames.h"
#include "analysis/discovery.h"
#include "analysis/policySummary.h"
#include "running/ensembleDirectory.h"
#include "analysis/sensitivityReport.h"

namespace fs = std::filesystem;

namespace {

// Writes `text` to `file` through a temporary beside it, so that a reader
// never sees half a file.
void writeWhole(const fs::path& file, const std::string& text) {
  fs::path temporary = file;
  // The suffix is appended to the full name, so sensitivity.csv goes through
  // sensitivity.csv.partial in the same directory. Staying in one directory keeps the rename
  // within one file system, where it can replace an older result in a single step.
  temporary += ".partial";
  try {
    writeWholeFile(temporary, text);
  } catch (...) {
    // The overload with an error code does not throw when the removal fails, so the exception that
    // reaches the caller is still the one that tells why the write failed.
    std::error_code ignored;
    fs::remove(temporary, ignored);
    throw;
  }
  std::error_code failure;
  fs::rename(temporary, file, failure);
  if (failure) throw std::runtime_error("cannot write " + file.string() + ": " + failure.message());
}

// Compares the names as whole lists, so order counts: a table with columns b, a is refused for a
// design with factors a, b. Later code pairs table columns with design factors by index alone, and
// would otherwise read one factor's values as another's.
void checkFactorColumns(const AnalysisDesign& design, const DesignTable& table, const fs::path& outDir) {
  std::vector<std::string> names;
  for (const AnalysisFactor& factor : design.factors) {
    names.push_back(factor.name);
  }
  if (names != table.factorNames) {
    throw EnsembleFileError((outDir / ensembleFiles::designTable).string() +
                            ": its factor columns are not the factors of design.toml, in order");
  }
}

// Gives each run of `table` its point in the unit cube, when the design
// knows them; a run whose values are not the design's is an error.
void attachUnitPoints(const AnalysisDesign& design, DesignTable& table, const fs::path& outDir) {
  // Without variants there is nothing to compare the table with, so the runs are accepted as they
  // stand and their unit points are left untouched.
  if (design.variants.empty()) {
    return;
  }
  DesignRuns& runs = table.runs;
  const size_t k = runs.factors.size();
  // Stored by factor and then by row, like runs.factors, so unit[f][row] and factors[f][row] speak
  // of the same run.
  runs.unit.assign(k, std::vector<double>(runs.size()));
  runs.withUnit.assign(runs.size(), true);
  for (size_t row = 0; row < runs.size(); ++row) {
    // The lookup goes by run id and not by row number, so the rows may stand in another order than
    // the design's. An id the design does not have fails just as a wrong value does.
    auto variant = design.variants.find(table.runIds[row]);
    bool same = variant != design.variants.end() && variant->second.values.size() == k;
    for (size_t f = 0; same && f < k; ++f) {
      // Exact equality, with no tolerance: a table value that differs from the design's in its
      // last digit makes the run an error. A change to how either side writes or computes factor
      // values must therefore keep them equal to the bit.
      same = variant->second.values[f] == runs.factors[f][row];
    }
    if (!same) {
      throw EnsembleFileError((outDir / ensembleFiles::designTable).string() + ": run " +
                              std::to_string(table.runIds[row]) + " is not the point that " +
                              ensembleFiles::design + " gives it");
    }
    const std::vector<double>& unit = variant->second.unit;
    // A variant can match in its values and still carry no unit point, as when the points were
    // dropped. The row then keeps the zeros it was filled with, and withUnit is what tells them
    // from a real point at the origin.
    runs.withUnit[row] = unit.size() == k;
    for (size_t f = 0; f < k && runs.withUnit[row]; ++f) {
      runs.unit[f][row] = unit[f];
    }
  }
}

// The runs of a user's own outcomes file: completed when they have a
// finite value of any outcome, else not run.
std::vector<RunRecord> statusOfOutcomes(const fs::path& file, const DesignTable& table) {
  // Reading outcomes takes a status for each run, but here the statuses are to be derived from the
  // outcomes. Marking every run completed for this first reading breaks the circle; the caller
  // reads the file again with the statuses returned.
  std::vector<RunRecord> every(table.runs.size());
  for (RunRecord& run : every) {
    run.status = "completed";
  }
  const OutcomeTable all = readOutcomeTable(file, table, every);
  std::vector<RunRecord> status(table.runs.size());
  for (size_t row = 0; row < table.runs.size(); ++row) {
    for (const std::vector<double>& values : all.values) {
      // One finite value is enough: a run with NaN for one outcome and 2.5 for another is
      // completed. A run with only NaN or infinite values keeps the default status.
      if (std::isfinite(values[row])) {
        status[row].status = "completed";
      }
    }
  }
  return status;
}

// The series of the fan charts: those asked for, else each outcome's.
std::vector<SeriesKey> fanSeries(const AnalysisDesign& design, const AnalyseOptions& options) {
  // Series named by the user are taken as given, with no removal of duplicates or test against the
  // design; the command's callback has already refused those that data.csv does not keep.
  if (!options.fans.empty()) {
    return options.fans;
  }
  std::vector<SeriesKey> keys;
  std::set<SeriesKey> seen;
  for (const AnalysisOutcome& outcome : design.outcomes) {
    SeriesKey key{outcome.variable, outcome.country};
    // Outcomes that name no variable or whose series is not kept get no chart. The insertion into
    // seen comes last and drops repeats, so two outcomes of gdpPerHead for poor1 give one chart,
    // at the place of the first.
    if (!outcome.variable.empty() && design.keepsSeries(key.first, key.second) && seen.insert(key).second) {
      keys.push_back(key);
    }
  }
  return keys;
}

}  // namespace

// Returns 0, the usage code for a condition or box that does not fit the data, or the code for
// nothing to analyse. Problems with the files themselves leave as exceptions. Files are written as
// each stage ends, so a late failure leaves the earlier results in place.
int analyseEnsemble(const fs::path& outDir, const AnalysisDesign& design, const AnalyseOptions& options) {
  DesignTable table = readDesignTable(outDir / ensembleFiles::designTable);
  // The columns must be checked before the unit points are attached, since attachUnitPoints
  // compares values by factor index.
  checkFactorColumns(design, table, outDir);
  attachUnitPoints(design, table, outDir);
  std::vector<RunRecord> status;
  OutcomeTable outcomes;
  if (options.outcomesFile.empty()) {
    status = readStatusTable(outDir / ensembleFiles::status, table);
    // The ensemble's own table is read with the design's outcome names at hand; a user's outcomes
    // file, in the other branch, is read without such a list.
    std::vector<std::string> named;
    for (const AnalysisOutcome& outcome : design.outcomes) {
      named.push_back(outcome.name);
    }
    outcomes = readOutcomeTable(outDir / ensembleFiles::outcomes, table, status, named);
  } else {
    status = statusOfOutcomes(options.outcomesFile, table);
    outcomes = readOutcomeTable(options.outcomesFile, table, status);
  }

  // The names in the condition can be checked only now that the outcomes are read. It is done
  // before anything is written, so a misspelt outcome leaves earlier results in the directory as
  // they were. The conditional yields a vector of its own, which lives as long as the loop.
  for (const ConditionClause& clause :
       options.discover ? options.discover->clauses : std::vector<ConditionClause>{}) {
    if (std::find(outcomes.names.begin(), outcomes.names.end(), clause.outcome) != outcomes.names.end()) {
      continue;
    }
    std::string names;
    for (const std::string& name : outcomes.names) {
      names += (names.empty() ? "" : ", ") + name;
    }
    std::cerr << "worldsim-ensemble: analyse: --discover: no outcome '" << clause.outcome << "' (the outcomes: "
              << (names.empty() ? "none" : names) << ")\n";
    return usageExit;
  }

  std::vector<OutcomeSensitivity> results;
  for (size_t o = 0; o < outcomes.names.size(); ++o) {
    // Results are added in the order of outcomes.names, one for each outcome even when it has no
    // usable runs; the count of runs in each result decides the exit code at the end.
    results.push_back(analyseOutcome(design, table, outcomes.names[o], outcomes.values[o], outcomes.losses[o],
                                     options.bootstrap));
    addValueCautions(design, table, status, outcomes.values[o], results.back());
  }
  RunCounts runs = countRuns(status);
  // A user's file tells nothing of runs that failed or never started, so the summary words the
  // missing runs by what is known: they have no finite value in that file.
  if (!options.outcomesFile.empty()) {
    runs.notRunMeans = "without a finite value in " + options.outcomesFile.filename().string();
  }

  std::ostringstream csv;
  writeSensitivityCsv(csv, design, results);
  writeWhole(outDir / "sensitivity.csv", csv.str());
  std::ostringstream summary;
  writeSensitivitySummary(summary, outDir.string(), design, runs, leftOutByRange(design, table, status), results,
                          options.bootstrap);

  // The indices of a series for every year: each year analysed as an
  // outcome of its own, with at most 200 resamples.
  std::vector<OutcomeSensitivity> overTime;
  if (!options.overTime.first.empty()) {
    const fs::path dataFile = outDir / ensembleFiles::data;
    if (!fs::exists(dataFile)) {
      throw EnsembleFileError("--over-time needs the runs' data, and " + outDir.string() +
                              " has no data.csv (keep data in the design to have it)");
    }
    // A copy, so that the cap holds for the yearly analyses only and the charts and main table
    // keep the user's settings. With 1000 resamples asked for, each year gets 200; with 50 it gets
    // 50.
    BootstrapSettings fewer = options.bootstrap;
    fewer.resamples = std::min(fewer.resamples, 200);
    for (const auto& [year, values] : readSeriesByRun(dataFile, table, status, options.overTime)) {
      // The year serves as the outcome's name, which lets the code for ordinary outcomes do the
      // work. No losses are passed for a year, only its values.
      overTime.push_back(analyseOutcome(design, table, std::to_string(year), values, OutcomeLosses{}, fewer));
    }
    std::ostringstream yearly;
    writeSensitivityCsv(yearly, design, overTime);
    std::string text = yearly.str();
    // The yearly table comes from the same writer as the outcome table, so its first column
    // heading has to be renamed. The replacement goes by position, the first seven characters, and
    // relies on the header line starting with "outcome".
    text.replace(0, std::string("outcome").size(), "year");
    writeWhole(outDir / "indices_over_time.csv", text);
    summary << "\nIndices of " << options.overTime.first << " for " << options.overTime.second << " over "
            << overTime.size() << " years in indices_over_time.csv (" << std::min(options.bootstrap.resamples, 200)
            << " resamples a year).\n";
  }

  std::optional<Discovery> discovery;
  if (options.discover) {
    DiscoverySettings settings = options.discovery ? *options.discovery : DiscoverySettings{};
    // Discovery has no seed option of its own: --seed governs both the bootstrap and discovery,
    // and replaces whatever seed the discovery settings held.
    settings.seed = options.bootstrap.seed;
    try {
      discovery = discover(*options.discover, table, status, outcomes, settings);
    } catch (const std::out_of_range& error) {
      // How many steps the trajectory has is known only once it is built, so a --box beyond its
      // end shows up here and not while the command line is parsed. It is still reported as a
      // usage error.
      std::cerr << "worldsim-ensemble: analyse: --box " << settings.prim.step << ": " << error.what() << "\n";
      return usageExit;
    }
    if (discovery) {
      std::ostringstream trajectory;
      writeTrajectoryCsv(trajectory, design, *discovery);
      writeWhole(outDir / "discovery_trajectory.csv", trajectory.str());
      std::ostringstream box;
      writeBoxCsv(box, design, *discovery);
      writeWhole(outDir / "discovery_box.csv", box.str());
      writeDiscoverySummary(summary, design, *discovery, settings);
      if (discovery->prim.cases > 0) {
        summary << "  (every box of box 1's trajectory in discovery_trajectory.csv, the boxes found in discovery_box.csv)\n";
      }
    } else {
      summary << "\nScenario discovery: " << options.discover->text << ": no run to look at\n";
    }
  }

  // Only a design with uncertainties has scenarios to judge policies over; for others policies.csv
  // is not written and --meets and --lower-is-better have no effect.
  if (design.uncertainties > 0) {
    std::vector<PolicyTable> policies;
    const Better better = options.lowerIsBetter ? Better::lower : Better::higher;
    for (size_t o = 0; o < outcomes.names.size(); ++o)
      policies.push_back(summarisePolicies(design, table, outcomes.names[o], outcomes.values[o], options.meets, better));
    std::ostringstream policyCsv;
    writePolicyCsv(policyCsv, design, policies);
    writeWhole(outDir / "policies.csv", policyCsv.str());
    writePolicySummary(summary, design, policies, better);
  }

  // The tables stand on their own: written and shown before the charts,
  // which may fail (without gnuplot, say).
  writeWhole(outDir / "sensitivity.txt", summary.str());
  std::cout << summary.str() << std::flush;
  if (options.charts) {
    fs::path dataFile = outDir / ensembleFiles::data;
    SeriesValues fans;
    // The series are worked out even when data.csv is absent, but then only charts the user asked
    // for by name are an error. The default ones are left out, with a line in the summary to say
    // so.
    std::vector<SeriesKey> keys = fanSeries(design, options);
    if (fs::exists(dataFile)) {
      fans = readDataSeries(dataFile, table, status, keys);
    } else if (!options.fans.empty()) {
      throw EnsembleFileError("fan charts need the runs' data, and " + outDir.string() +
                              " has no data.csv (keep data in the design to have it)");
    }
    for (const auto& [key, years] : fans) {
      if (years.empty()) {
        // A series without values is only noted, and the remaining charts are still drawn.
        std::cerr << "worldsim-ensemble: analyse: note: data.csv has no values of " << key.first << " for "
                  << key.second << "\n";
      }
    }
    EnsembleChartData data{design, table, status, runs, outcomes, results, fans, options.bootstrap.level,
                           discovery ? &*discovery : nullptr, options.overTime, &overTime};
    std::vector<std::string> charts = drawEnsembleCharts(outDir / "charts", data);
    std::ostringstream chartList;
    chartList << "\nCharts (PNG and SVG) in " << (outDir / "charts").string() << ":";
    for (const std::string& name : charts) {
      chartList << ' ' << name;
    }
    chartList << '\n';
    if (!fs::exists(dataFile)) {
      chartList << "No fan charts: the ensemble kept no data.csv.\n";
    }
    // The file is replaced as a whole with the summary and the chart list together, while the
    // screen gets only the list, having shown the summary already.
    writeWhole(outDir / "sensitivity.txt", summary.str() + chartList.str());
    std::cout << chartList.str() << std::flush;
  }

  // Tested last, so the tables, the summary and any charts exist even when this code is returned.
  // A single outcome with one analysed run is enough for success.
  bool anyValues = std::any_of(results.begin(), results.end(), [](const OutcomeSensitivity& r) { return r.runs > 0; });
  if (!anyValues) {
    std::cerr << "worldsim-ensemble: analyse: nothing to analyse: no completed run has a value of any outcome ("
              << runs.completed << " of " << runs.total << " runs completed)\n";
    return nothingToAnalyseExit;
  }
  return 0;
}

namespace {

// VARIABLE or VARIABLE:COUNTRY (the world when no country is named).
SeriesKey seriesOption(const std::string& text, const char* option) {
  // "gdpPerHead" gives the pair gdpPerHead, world, and "gdpPerHead:poor1" gives gdpPerHead, poor1.
  // Only the first colon splits, so later ones stay in the country's name. A colon with nothing
  // before or after it is refused, not read as the world.
  size_t colon = text.find(':');
  SeriesKey key{text.substr(0, colon), colon == std::string::npos ? "world" : text.substr(colon + 1)};
  if (key.first.empty() || key.second.empty()) {
    throw CLI::ValidationError(option, "expected VARIABLE or VARIABLE:COUNTRY, got '" + text + "'");
  }
  // A non-empty text from seriesProblem is the reason for refusal. This needs no design, so it
  // runs while parsing; whether the ensemble kept the series is tested later, in the callback.
  if (std::string problem = seriesProblem(key.first, key.second); !problem.empty()) {
    throw CLI::ValidationError(option, text + ": " + problem);
  }
  return key;
}

// The files that make a directory an ensemble's output directory.
constexpr const char* requiredFiles[] = {ensembleFiles::design, ensembleFiles::designTable, ensembleFiles::status,
                                         ensembleFiles::outcomes};

// What the design keeps in data.csv, as "gdpPerHead for poor1".
std::string keptSeries(const AnalysisDesign& design) {
  // The two empty lists mean opposite things: no variables means that nothing is kept, no
  // countries means that every country and the world are.
  if (design.dataVariables.empty()) {
    return "nothing";
  }
  std::string variables;
  for (const std::string& name : design.dataVariables) {
    variables += (variables.empty() ? "" : ", ") + (name == "*" ? std::string("every variable") : name);
  }
  std::string countries;
  for (const std::string& name : design.dataCountries) {
    countries += (countries.empty() ? "" : ", ") + name;
  }
  return variables + " for " + (countries.empty() ? std::string("every country and the world") : countries);
}

// Returns the exit code so that callers can report and leave in one statement. The text goes in as
// an argument and not as the format, so a percent sign in a path is printed as it is.
int refuse(const std::string& what) {
  std::fprintf(stderr, "worldsim-ensemble: analyse: %s\n", what.c_str());
  return notAnEnsembleExit;
}

}  // namespace

// Nothing is analysed here: the options are registered, and the returned callback must run after
// the command line is parsed, when the settings hold their values.
std::function<int()> addAnalyseCommand(CLI::App& command) {
  struct Settings {
    std::string outDir;
    AnalyseOptions options;
    bool noCharts = false;
  };
  // The options write into these fields during parsing, after this function has returned, so the
  // settings cannot be a local object. The callback and several option handlers share ownership
  // and keep them alive.
  auto settings = std::make_shared<Settings>();
  command.add_option("OUTDIR", settings->outDir, "ensemble output directory")->required();
  command
      .add_option_function<std::vector<std::string>>(
          "--fan",
          [settings](const std::vector<std::string>& texts) {
            for (const std::string& text : texts) {
              settings->options.fans.push_back(seriesOption(text, "--fan"));
            }
          },
          "fan chart of VARIABLE of the runs' data.csv for COUNTRY (the world when left out); repeatable; "
          "without it, one for each outcome's variable and country")
      ->type_name("VARIABLE[:COUNTRY]");
  command
      .add_option_function<std::string>(
          "--over-time",
          [settings](const std::string& text) { settings->options.overTime = seriesOption(text, "--over-time"); },
          "the indices of VARIABLE of the runs' data.csv for COUNTRY (the world when left out) in every year: "
          "OUTDIR/indices_over_time.csv and a chart")
      ->type_name("VARIABLE[:COUNTRY]");
  command.add_option("--resamples", settings->options.bootstrap.resamples, "bootstrap resamples (default 1000)")
      ->check(CLI::Range(10, 1000000));
  command.add_option("--seed", settings->options.bootstrap.seed, "seed of the bootstrap (default 1)");
  command.add_option("--confidence", settings->options.bootstrap.level, "level of the intervals (default 0.95)")
      ->check(CLI::Range(0.5, 0.999));
  command.add_flag("--no-charts", settings->noCharts, "write sensitivity.csv and sensitivity.txt only");
  command
      .add_option("--outcomes", settings->options.outcomesFile,
                  "analyse the outcomes of FILE (run,outcome,value, as from runs made elsewhere) for the design in "
                  "OUTDIR; every run with a finite value counts as completed")
      ->check(CLI::ExistingFile.description(""))
      ->type_name("FILE");
  command
      .add_option_function<std::string>(
          "--discover",
          [settings](const std::string& text) {
            // CLI11 reports its own ValidationError as a fault of the command line with the
            // option's name, so the parser's exception is translated into one.
            try {
              settings->options.discover = std::make_shared<DiscoveryCondition>(parseCondition(text));
            } catch (const std::invalid_argument& error) {
              throw CLI::ValidationError("--discover", error.what());
            }
          },
          "scenario discovery (PRIM): the boxes of factor ranges where CONDITION holds, as 'OUTCOME < VALUE' "
          "(or <=, >, >=; several joined by 'and') or 'stopped'")
      ->type_name("CONDITION");
  command
      .add_option_function<std::vector<std::string>>(
          "--meets",
          [settings](const std::vector<std::string>& texts) {
            for (const std::string& text : texts) {
              try {
                auto condition = std::make_shared<DiscoveryCondition>(parseCondition(text));
                // A condition without a single outcome to its name cannot be counted policy by
                // policy. The exception thrown here is caught just below and so reported like a
                // condition that cannot be parsed.
                if (conditionOutcome(*condition).empty())
                  throw std::invalid_argument("a policy meets a condition of one outcome, as 'catch_up > 1'");
                settings->options.meets.push_back(std::move(condition));
              } catch (const std::invalid_argument& error) {
                throw CLI::ValidationError("--meets", error.what());
              }
            }
          },
          "crossed designs: the share of scenarios in which each policy meets CONDITION, as 'OUTCOME > VALUE' "
          "(or <, <=, >=); repeatable")
      ->type_name("CONDITION");
  command.add_flag("--lower-is-better", settings->options.lowerIsBetter,
                   "crossed designs: the regret of a policy counts from the lowest value of each scenario "
                   "(default: the highest)");
  auto discovery = std::make_shared<DiscoverySettings>();
  // The options below bind to fields of this object by reference; storing it in the settings is
  // what keeps it alive until the callback runs.
  settings->options.discovery = discovery;
  // Only the lower bound can be checked here, and 0 is allowed; the upper one depends on the
  // trajectory and is tested by the discovery itself.
  command.add_option("--box", discovery->prim.step, "discovery: take step N of the peeling trajectory for box 1 "
                                                    "(default: the highest coverage times density)")
      ->check(CLI::NonNegativeNumber)
      ->type_name("N");
  command.add_option("--boxes", discovery->boxes, "discovery: find at most N boxes, each on the runs the boxes "
                                                  "before leave outside, while significant (default 5)")
      ->check(CLI::Range(1, 100))
      ->type_name("N");
  command.add_option("--peel", discovery->prim.peel, "discovery: share of a box's runs a peel takes off (default 0.05)")
      ->check(CLI::Range(0.001, 0.5))
      ->type_name("SHARE");
  command.add_option("--paste", discovery->prim.paste, "discovery: share of a box's runs a paste may add (default 0.05)")
      ->check(CLI::Range(0.0, 0.5))
      ->type_name("SHARE");
  command.add_option("--min-box", discovery->prim.leastMass, "discovery: the smallest box, as a share of the runs "
                                                             "(default 0.05)")
      ->check(CLI::Range(0.0001, 1.0))
      ->type_name("SHARE");
  command.footer(
      "Writes OUTDIR/sensitivity.csv, OUTDIR/sensitivity.txt (also printed) and the charts in OUTDIR/charts/;\n"
      "with --discover also OUTDIR/discovery_trajectory.csv (box 1's peeling trajectory) and\n"
      "OUTDIR/discovery_box.csv (every box found, with each restriction's quasi-p and stability);\n"
      "with --over-time also OUTDIR/indices_over_time.csv; for a design of uncertainties and levers also\n"
      "OUTDIR/policies.csv, each policy over its scenarios.\n"
      "Exit codes: 0 done; 1 an error while writing or drawing; 4 OUTDIR is not an ensemble output\n"
      "directory or one of its files is malformed; 5 nothing to analyse: no completed run has a value\n"
      "of any outcome (the summary is written all the same); 64 bad command line.");
  return [settings] {
    fs::path outDir = settings->outDir;
    // The flag on the command line is negative and the option positive, so it is turned round
    // here, once parsing has settled it.
    settings->options.charts = !settings->noCharts;
    if (!fs::is_directory(outDir)) {
      return refuse(outDir.string() + " is not a directory");
    }
    for (const char* name : requiredFiles) {
      // With --outcomes, both the statuses and the outcomes come from the user's file, so only the
      // design and its table must be in the directory.
      const bool ownOutcomes = name == ensembleFiles::status || name == ensembleFiles::outcomes;
      if (ownOutcomes && !settings->options.outcomesFile.empty()) {
        continue;
      }
      // Tested before the general message, because an ensemble whose parts are not yet merged
      // lacks the same files as a directory that is no ensemble at all, and the user needs a
      // different remedy.
      if (!fs::exists(outDir / name) && fs::is_directory(outDir / ensembleFiles::parts)) {
        return refuse(outDir.string() + " holds the parts of a Slurm ensemble but no " + name +
                      ": merge them first with worldsim-ensemble collect " + outDir.string());
      }
      if (!fs::exists(outDir / name)) {
        return refuse(outDir.string() + " is not an ensemble output directory: it has no " + name +
                      " (worldsim-ensemble run writes one)");
      }
    }
    try {
      AnalysisDesign design = analysisDesignOf(outDir / ensembleFiles::design);
      // Checked against the design before any table is read, so a series that data.csv cannot hold
      // stops the command before it writes anything. An empty variable means that --over-time was
      // not given.
      if (const SeriesKey& key = settings->options.overTime; !key.first.empty() && !design.keepsSeries(key.first, key.second)) {
        std::fprintf(stderr, "worldsim-ensemble: analyse: --over-time %s:%s: the ensemble's data.csv keeps no %s for %s "
                     "(the design's [data] variables and countries choose what it keeps: %s)\n",
                     key.first.c_str(), key.second.c_str(), key.first.c_str(), key.second.c_str(),
                     keptSeries(design).c_str());
        return usageExit;
      }
      for (const SeriesKey& fan : settings->options.fans) {
        if (!design.keepsSeries(fan.first, fan.second)) {
          std::fprintf(stderr, "worldsim-ensemble: analyse: --fan %s:%s: the ensemble's data.csv keeps no %s for %s "
                       "(the design's [data] variables and countries choose what it keeps: %s)\n",
                       fan.first.c_str(), fan.second.c_str(), fan.first.c_str(), fan.second.c_str(),
                       keptSeries(design).c_str());
          return usageExit;
        }
      }
      return analyseEnsemble(outDir, design, settings->options);
    } catch (const EnsembleFileError& error) {
      // Only these two kinds of exception mean that the directory or its files are at fault.
      // Others, such as a failed write, pass through to whoever runs the callback.
      return refuse(error.what());
    } catch (const DesignLayoutError& error) {
      return refuse((outDir / ensembleFiles::designTable).string() + ": " + error.what());
    }
  };
}
