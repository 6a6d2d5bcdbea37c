// Reading and checking a search design.
#include "search/searchDesign.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <set>
#include <string_view>
#include <tuple>

#include <toml++/toml.h>

#include "data/csvText.h"
#include "designs/designNames.h"
#include "designs/factorTable.h"
#include "designs/outcomeName.h"
#include "designs/sampling.h"
#include "designs/tomlReader.h"
#include "running/fileText.h"
#include "scenario/scenarioError.h"

namespace fs = std::filesystem;

namespace {

// The design file's reader, its relative paths taken from its directory,
// with whole numbers checked against their bounds.
class Reader : public TomlReader {
 public:
  explicit Reader(const fs::path& file) : TomlReader(file, file.parent_path()) {}
  using TomlReader::integer;
  // Reads a whole number and refuses it outside least to most, both bounds allowed. Callers narrow
  // the result to int or unsigned, and it is these bounds that keep the cast from losing digits.
  long long integer(const toml::node& node, const std::string& what, long long least, long long most) const {
    const long long value = integer(node, what);
    if (value < least || value > most)
      fail(node, what + " must lie in " + std::to_string(least) + " to " + std::to_string(most) + ", not " +
                     std::to_string(value));
    return value;
  }
};

// A lever: any factor, or a range or values with `from = [first, last]`, whose
// value and start year are both decided.
Lever readLever(const Reader& reader, const toml::table& table) {
  Lever decided;
  const toml::node* from = table.get("from");
  // A start year can be decided only together with a value, so a table without range or values is
  // read as an ordinary factor even when its from is a list, and readFactorTable judges it.
  const bool decidedValue = table.get("range") != nullptr || table.get("values") != nullptr;
  if (from == nullptr || !from->is_array() || !decidedValue) {
    decided.factor = readFactorTable(table, reader.file());
    return decided;
  }
  const toml::array& years = *from->as_array();
  // The size is tested first, so that get(0) and get(1) exist when their types are asked for.
  if (years.size() != 2 || !years.get(0)->is_integer() || !years.get(1)->is_integer())
    reader.fail(*from, "a lever's from is two years [first, last]");
  decided.firstStart = static_cast<int>(reader.integer(*years.get(0), "the first start year", firstModelYear, lastModelYear));
  decided.lastStart = static_cast<int>(reader.integer(*years.get(1), "the last start year", firstModelYear, lastModelYear));
  // Equal years are refused too, as they would leave no start year to decide.
  if (decided.lastStart <= decided.firstStart) reader.fail(*from, "the start years must rise: [first, last]");
  // The years are kept in the Lever, so the factor is read from a copy without them and describes
  // the value alone. The caller's table stays whole, and to is still read from it below.
  toml::table valueOnly = table;
  valueOnly.erase("from");
  valueOnly.erase("to");
  decided.factor = readFactorTable(valueOnly, reader.file());
  decided.startYears = true;
  if (const toml::node* to = table.get("to")) {
    decided.pathEnd = static_cast<int>(reader.integer(*to, "to", firstModelYear, lastModelYear));
    // Compared with the last start year, the later of the two, so the path ends no earlier than
    // its start whichever year the search picks.
    if (decided.pathEnd < decided.lastStart) reader.fail(*to, "the path must end in or after the last start year");
  }
  // Its extreme changes must be ones worldsim makes.
  const std::vector<double> ends = decided.factor.values.empty() ? std::vector<double>{decided.factor.low, decided.factor.high}
                                                               : decided.factor.values;
  // Tries the four corners of what the search may choose: from = [30, 50] with a range of 1 to 2
  // tries 1 and 2 in year 30, then 1 and 2 in year 50. For listed values, the first and last
  // entries are taken.
  for (int year : {decided.firstStart, decided.lastStart}) {
    for (double value : {ends.front(), ends.back()}) {
      try {
        // The change made is thrown away; what matters is whether making it throws. Without a to,
        // the change's two years are the same.
        makeChange(decided.factor.change == FactorChange::set ? ChangeKind::set : ChangeKind::scale, decided.factor.input,
                   inputValueText(value), "lever", ChangeYears{year, decided.pathEnd > 0 ? decided.pathEnd : year});
      } catch (const ScenarioError& error) {
        // The scenario error knows nothing of the design file, so it is raised again at the
        // lever's from, with the lever's name.
        reader.fail(*from, "lever '" + decided.factor.name + "': " + error.what());
      }
    }
  }
  return decided;
}

// Names are matched against statisticName, so a spelling stands in one place. A new statistic must
// also join this list to be accepted. No return follows the last fail, so the function relies on
// it throwing.
RobustStatistic statisticFrom(const Reader& reader, const toml::node& node) {
  const std::string name = reader.text(node, "statistic");
  for (RobustStatistic s : {RobustStatistic::mean, RobustStatistic::percentile, RobustStatistic::share,
                            RobustStatistic::worst, RobustStatistic::regret})
    if (name == statisticName(s)) return s;
  reader.fail(node, "unknown statistic '" + name + "' (mean, percentile, share, worst or regret)");
}

// Reads what objectives and constraints have in common: an outcome with its statistic, or a
// lever's own value. A lever is looked up by name in design.levers, so the levers must be read
// before any measure.
PolicyMeasure readMeasure(const Reader& reader, const toml::table& table, const SearchDesign& design,
                          const char* what) {
  PolicyMeasure measure;
  measure.line = lineOf(table);
  const toml::node* outcome = table.get("outcome");
  const toml::node* leverNode = table.get("lever");
  // The two null tests are equal when both keys are given and when neither is, so one comparison
  // refuses both cases.
  if ((outcome == nullptr) == (leverNode == nullptr))
    reader.fail(measure.line, std::string("an [[") + what + "]] measures either an outcome or a lever");
  const toml::node* statistic = table.get("statistic");
  if (leverNode != nullptr) {
    const std::string name = reader.text(*leverNode, "lever");
    const auto found = std::find_if(design.levers.begin(), design.levers.end(),
                                    [&name](const Lever& l) { return l.factor.name == name; });
    if (found == design.levers.end()) reader.fail(*leverNode, "no lever is named '" + name + "'");
    // This is a position among the levers, not among the decisions. The two part once a lever also
    // decides its start year: after one such lever, the lever at index 1 is decision 2.
    measure.lever = static_cast<int>(found - design.levers.begin());
    if (statistic != nullptr) reader.fail(*statistic, "a lever's value takes no statistic over the scenarios");
    measure.name = name;
  } else {
    try {
      measure.measure = RunMeasure::parse(reader.text(*outcome, "outcome"));
    } catch (const MeasureError& error) {
      reader.fail(*outcome, error.what());
    }
    // The default name is the outcome's text without its statistic, so the mean and the worst of
    // one outcome get the same name, and the check for repeated columns asks for a name of its
    // own.
    measure.name = measure.measure->text();
    if (statistic == nullptr) reader.fail(measure.line, std::string("an [[") + what + "]] of an outcome needs its statistic (mean, percentile, share, worst or regret)");
    measure.statistic = statisticFrom(reader, *statistic);
    // Share and condition go together: this test refuses a share of a plain number, and the next
    // one any other statistic of a condition.
    if (measure.statistic == RobustStatistic::share && !measure.measure->isCondition())
      reader.fail(*outcome, "a share counts the scenarios in which a condition holds: write one, as 'A >= B'");
    if (measure.statistic != RobustStatistic::share && measure.measure->isCondition())
      reader.fail(*statistic, "a condition is 1 or 0 in a scenario: take its share");
  }
  // The percentile is required with its statistic and refused with the others, so a stray one is
  // not silently ignored.
  if (const toml::node* p = table.get("percentile")) {
    if (measure.statistic != RobustStatistic::percentile) reader.fail(*p, "percentile belongs to statistic = \"percentile\"");
    measure.percentile = reader.number(*p, "percentile");
    if (measure.percentile < 0 || measure.percentile > 100) reader.fail(*p, "percentile must lie in 0 to 100");
  } else if (measure.statistic == RobustStatistic::percentile) {
    reader.fail(measure.line, "statistic = \"percentile\" needs percentile = P (0 to 100)");
  }
  if (const toml::node* name = table.get("name")) {
    measure.name = reader.text(*name, "name");
    // Commas, quotes and line ends would need quoting in a CSV row, so they are kept out of names
    // from the start.
    if (measure.name.empty() || measure.name.find_first_of(",\"\n\r") != std::string::npos)
      reader.fail(*name, "a name must not be empty or hold , \" or a line end");
  }
  return measure;
}

// Fills design.search in place; a key left out keeps the default SearchSettings gives it. Rules
// that depend on the number of objectives or on the algorithm's settings are left to
// readSearchDesign, which calls this once the objectives are read.
void readSearch(const Reader& reader, const toml::table& root, SearchDesign& design) {
  const toml::node* node = root.get("search");
  if (node == nullptr) reader.fail(0, "a [search] table with its algorithm and budget is missing");
  const toml::table& search = reader.table(*node, "search");
  reader.onlyKeys(search, {"algorithm", "population", "generations", "evaluations", "seconds", "seed", "reference", "settings"},
                  "in [search]");
  SearchSettings& s = design.search;
  if (const toml::node* algorithm = search.get("algorithm")) {
    const std::string name = reader.text(*algorithm, "algorithm");
    bool known = false;
    // Accepted names come from algorithmName, so a new algorithm needs its case there and its
    // place in this list.
    for (SearchAlgorithm a : {SearchAlgorithm::nsga2, SearchAlgorithm::moead, SearchAlgorithm::nspso, SearchAlgorithm::cmaes,
                              SearchAlgorithm::de, SearchAlgorithm::psoGen, SearchAlgorithm::sade})
      if (name == algorithmName(a)) s.algorithm = a, known = true;
    if (!known) reader.fail(*algorithm, "unknown algorithm '" + name + "' (nsga2, moead, nspso, cmaes, de, pso or sade)");
  }
  if (const toml::node* p = search.get("population")) s.population = static_cast<int>(reader.integer(*p, "population", 2, 100000));
  if (const toml::node* g = search.get("generations")) s.generations = static_cast<int>(reader.integer(*g, "generations", 1, 1000000));
  if (const toml::node* e = search.get("evaluations")) s.evaluations = reader.integer(*e, "evaluations", 1, 100000000);
  if (const toml::node* t = search.get("seconds")) {
    s.seconds = reader.number(*t, "seconds");
    if (s.seconds <= 0) reader.fail(*t, "seconds must be above 0");
  }
  // Zero means not given: the lower bounds above keep a written budget from being 0. A time budget
  // may stand alone or beside one of the other two, which exclude each other.
  if (s.generations == 0 && s.evaluations == 0 && s.seconds == 0)
    reader.fail(*node, "[search] needs a budget: generations, evaluations or seconds");
  if (s.generations > 0 && s.evaluations > 0)
    reader.fail(*node, "[search] takes generations or evaluations, not both");
  // The first population is evaluated too and comes out of this budget, so fewer evaluations could
  // not even complete it.
  if (s.evaluations > 0 && s.evaluations < s.population)
    reader.fail(*node, "evaluations must be at least the population (" + std::to_string(s.population) + ")");
  // The upper bound is the largest 32-bit unsigned number, so the cast keeps the seed as written.
  if (const toml::node* seed = search.get("seed")) s.seed = static_cast<unsigned>(reader.integer(*seed, "seed", 0, 4294967295LL));
  // The limits on population are tested after both keys are read, so they hold for a default
  // population or algorithm as well as a written one.
  if (s.algorithm == SearchAlgorithm::nsga2 && (s.population < 8 || s.population % 4 != 0))
    reader.fail(*node, "nsga2 needs a population that is a multiple of 4, at least 8");
  if (s.algorithm == SearchAlgorithm::cmaes && s.population < 5) reader.fail(*node, "cmaes needs a population of at least 5");
  if ((s.algorithm == SearchAlgorithm::de || s.algorithm == SearchAlgorithm::sade) && s.population < 7)
    reader.fail(*node, std::string(algorithmName(s.algorithm)) + " needs a population of at least 7");
  if (const toml::node* settings = search.get("settings")) {
    // The names are taken as they come; readSearchDesign later compares them with
    // algorithmDefaults.
    for (const auto& [key, value] : reader.table(*settings, "settings")) s.settings[std::string(key.str())] = reader.number(value, std::string(key.str()));
  }
  if (const toml::node* reference = search.get("reference")) {
    if (!reference->is_array()) reader.fail(*reference, "reference must be a list of numbers, one per objective");
    for (const toml::node& item : *reference->as_array()) s.reference.push_back(reader.number(item, "each reference value"));
  }
}

// The settings each algorithm takes, with their defaults.
const std::map<std::string, double>& algorithmDefaults(SearchAlgorithm algorithm) {
  // Serves as both the list of accepted settings and their defaults: a setting missing here is
  // refused as unknown. The map is static, so the reference returned stays valid after the call,
  // and at() throws for an algorithm without an entry.
  static const std::map<SearchAlgorithm, std::map<std::string, double>> defaults = {
      {SearchAlgorithm::nsga2, {{"cr", 0.95}, {"eta_c", 10}, {"m", 0.01}, {"eta_m", 50}}},
      {SearchAlgorithm::moead, {{"neighbours", 20}, {"cr", 1}, {"f", 0.5}, {"eta_m", 20}, {"realb", 0.9}, {"limit", 2}}},
      {SearchAlgorithm::nspso, {{"omega", 0.6}, {"c1", 0.01}, {"c2", 0.5}, {"chi", 0.5}, {"v_coeff", 0.5}, {"leader_selection_range", 2}}},
      {SearchAlgorithm::cmaes, {{"sigma0", 0.3}, {"cc", -1}, {"cs", -1}, {"c1", -1}, {"cmu", -1}}},
      {SearchAlgorithm::de, {{"f", 0.8}, {"cr", 0.9}, {"variant", 2}}},
      {SearchAlgorithm::psoGen, {{"omega", 0.7298}, {"eta1", 2.05}, {"eta2", 2.05}, {"max_vel", 0.5}, {"variant", 5}}},
      {SearchAlgorithm::sade, {{"variant", 2}, {"variant_adptv", 1}}},
  };
  return defaults.at(algorithm);
}

// Reads the [calibration] table, then the CSV file of targets it names. Mistakes in the table are
// reported against the design file, those in the rows against the targets file with its own line
// numbers.
Calibration readCalibration(const Reader& reader, const toml::table& root) {
  const toml::node* node = root.get("calibration");
  if (node == nullptr) reader.fail(0, "a [calibration] table with its targets is missing");
  const toml::table& table = reader.table(*node, "calibration");
  reader.onlyKeys(table, {"targets", "restarts", "method", "evaluations", "tolerance", "seed", "distance"}, "in [calibration]");
  Calibration calibration;
  const toml::node* targets = table.get("targets");
  if (targets == nullptr) reader.fail(*node, "[calibration] needs targets = \"FILE\" (country,variable,year,value,weight)");
  calibration.targetsFile = reader.relative(reader.text(*targets, "targets"));
  if (const toml::node* n = table.get("restarts")) calibration.restarts = static_cast<int>(reader.integer(*n, "restarts", 1, 10000));
  if (const toml::node* n = table.get("evaluations")) calibration.evaluations = static_cast<int>(reader.integer(*n, "evaluations", 2, 100000000));
  if (const toml::node* n = table.get("seed")) calibration.seed = static_cast<unsigned>(reader.integer(*n, "seed", 0, 4294967295LL));
  if (const toml::node* n = table.get("tolerance")) {
    calibration.tolerance = reader.number(*n, "tolerance");
    if (calibration.tolerance < 0) reader.fail(*n, "tolerance must not be negative");
  }
  if (const toml::node* n = table.get("method")) {
    calibration.method = reader.text(*n, "method");
    if (calibration.method != "bobyqa" && calibration.method != "cobyla" && calibration.method != "neldermead" &&
        calibration.method != "sbplx" && calibration.method != "praxis")
      reader.fail(*n, "unknown method '" + calibration.method + "' (bobyqa, cobyla, neldermead, sbplx or praxis)");
  }
  if (const toml::node* n = table.get("distance")) {
    const std::string name = reader.text(*n, "distance");
    if (name != "relative" && name != "absolute") reader.fail(*n, "distance must be \"relative\" or \"absolute\"");
    calibration.relative = name == "relative";
  }

  // Tested before reading, so that a wrong path is reported at the targets key of the design.
  if (!fs::is_regular_file(calibration.targetsFile))
    reader.fail(*targets, "the targets file " + calibration.targetsFile.string() + " does not exist");
  const std::string text = readWholeFile(calibration.targetsFile);
  const std::string where = calibration.targetsFile.string();
  int line = 0;
  bool header = true;
  // A last line without a newline gets one before the split. An empty file is left empty and ends
  // in the error for a file without targets.
  forEachLine(text + (text.empty() || text.back() == '\n' ? "" : "\n"), [&](std::string_view row, std::size_t) {
    // Counted before blank lines are skipped, so that the numbers in errors match the file.
    ++line;
    if (row.empty()) return;
    const std::vector<std::string> fields = splitCsvLine(row);
    const auto bad = [&](const std::string& what) { throw DesignError(where, line, what); };
    // The first line that is not blank must be the header; the flag turns it away from the target
    // checks below.
    if (header) {
      header = false;
      // The count is tested first, which keeps fields[0] to fields[3] within the row. A fifth
      // column is allowed only if it is weight.
      if (fields.size() < 4 || fields[0] != "country" || fields[1] != "variable" || fields[2] != "year" ||
          fields[3] != "value" || (fields.size() == 5 && fields[4] != "weight") || fields.size() > 5)
        bad("the header must be country,variable,year,value or country,variable,year,value,weight");
      return;
    }
    if (fields.size() < 4 || fields.size() > 5) bad("a target is country,variable,year,value[,weight]");
    Target target;
    target.line = line;
    target.country = fields[0];
    target.variable = fields[1];
    if (!isDataCountry(target.country)) bad("unknown country '" + target.country + "'");
    // An empty problem means that the variable is accepted for this country, which is why the
    // country is checked first.
    if (const std::string problem = variableProblem(target.variable, target.country); !problem.empty())
      bad("variable '" + target.variable + "': " + problem);
    const std::optional<long long> year = parseInteger(fields[2]);
    // The empty optional is tested before its value is read, and the bounds before the cast to
    // int.
    if (!year || *year < firstModelYear || *year > lastModelYear) bad("the year must be a whole number from 1 to 102");
    target.year = static_cast<int>(*year);
    const std::optional<double> value = parseReal(fields[3]);
    // isfinite also refuses infinities and NaN, which could otherwise pass as parsed numbers and
    // spoil a sum of distances.
    if (!value || !std::isfinite(*value)) bad("the value must be a number");
    target.value = *value;
    // A row of four fields keeps the weight that Target starts with, even under a header that has
    // the weight column.
    if (fields.size() == 5) {
      const std::optional<double> weight = parseReal(fields[4]);
      if (!weight || !std::isfinite(*weight) || *weight < 0) bad("the weight must be a number from 0");
      target.weight = *weight;
    }
    calibration.targets.push_back(target);
  });
  if (calibration.targets.empty()) throw DesignError(where, 0, "the targets file holds no target");
  return calibration;
}

// A lever or uncertainty whose values reach outside the range of an input it
// changes: a search would spend its runs on worlds that make no sense, so
// it is refused where an ensemble only warns.
void refuseOutOfRange(const Reader& reader, const SearchDesign& design) {
  std::vector<double> world;  // read for the first scale factor
  std::vector<const Factor*> factors;
  // Pointers suffice, as the design is const here and its lists outlive the loop. Levers come
  // first, so theirs is the error reported when an uncertainty is out of range too.
  for (const Lever& decided : design.levers) factors.push_back(&decided.factor);
  for (const Factor& factor : design.scenarios.uncertainties) factors.push_back(&factor);
  for (const Factor* factor : factors) {
    if (factor->startYearVaries) continue;
    const bool scaled = factor->change == FactorChange::scale;
    // A scale factor can be judged only against the world's own values. They are read when the
    // first one turns up, so a design that only sets inputs does not read them here.
    if (scaled && world.empty()) world = worldInputValues(design.world);
    // Listed values are tested one by one; for a range its two ends are enough, as what lies
    // between them is less extreme.
    std::vector<double> ends = factor->values;
    if (ends.empty()) ends = {factor->low, factor->high};
    for (double value : ends) {
      const std::vector<std::string> outside =
          scaled ? scaledInputsOutOfRange(factor->input, value, world) : inputsOutOfRange(factor->input, value);
      // A factor may put several inputs out of range; the message names the first.
      if (!outside.empty())
        reader.fail(factor->line, "'" + factor->name + "' reaches " + shortestReal(value) + (scaled ? " times the world's value" : "") +
                                      ", outside the range of " + outside.front());
    }
  }
}

}  // namespace

// These names are the ones a design may write, since statisticFrom compares with them, so changing
// one changes which designs are accepted. The switch has no default, which lets a compiler warn of
// a missing case.
const char* statisticName(RobustStatistic statistic) {
  switch (statistic) {
    case RobustStatistic::mean: return "mean";
    case RobustStatistic::percentile: return "percentile";
    case RobustStatistic::share: return "share";
    case RobustStatistic::worst: return "worst";
    case RobustStatistic::regret: return "regret";
  }
  return "?";
}

// Used for messages, the summary and reading the algorithm key alike. psoGen is the one whose name
// in a design differs from its enumerator: it is written pso.
const char* algorithmName(SearchAlgorithm algorithm) {
  switch (algorithm) {
    case SearchAlgorithm::nsga2: return "nsga2";
    case SearchAlgorithm::moead: return "moead";
    case SearchAlgorithm::nspso: return "nspso";
    case SearchAlgorithm::cmaes: return "cmaes";
    case SearchAlgorithm::de: return "de";
    case SearchAlgorithm::psoGen: return "pso";
    case SearchAlgorithm::sade: return "sade";
  }
  return "?";
}

// Decides which rule on objectives applies: these three need two or more, the others exactly one.
bool isMultiObjective(SearchAlgorithm algorithm) {
  return algorithm == SearchAlgorithm::nsga2 || algorithm == SearchAlgorithm::moead || algorithm == SearchAlgorithm::nspso;
}

// Generations bred after the first population, which is why the population is taken off first:
// 1020 evaluations with a population of 50 give 970 / 50 = 19, rounded down. Evaluations equal to
// the population would give 0 and are raised to 1, because 0 tells callers that time alone is the
// budget.
int SearchSettings::generationBudget() const {
  if (generations > 0) return generations;
  if (evaluations > 0) return static_cast<int>(std::max<long long>(1, (evaluations - population) / population));
  return 0;
}

// Reads the whole design and stops at the first mistake. The order matters: levers come before the
// measures that name them, and objectives before the search settings that must fit their number.
// Both uses share the part up to the range check; a calibration then returns with its targets, and
// a search goes on to robustness, objectives, constraints and algorithm.
SearchDesign readSearchDesign(const fs::path& file, SearchUse use) {
  const Reader reader(file);
  const toml::table root = reader.parse();
  SearchDesign design;
  design.file = file;
  // Tables of both uses are allowed here, so that one in the wrong place gets a message of its own
  // below instead of being called unknown.
  reader.onlyKeys(root, {"world", "scenarios", "run", "search", "robustness", "lever", "uncertainty", "objective",
                         "constraint", "calibration"},
                  "at the top of the design");
  std::tie(design.world, design.worldLine) = reader.world(root);
  std::tie(design.scenarioFiles, design.scenariosLine) = reader.scenarioFiles(root);
  if (const toml::node* node = root.get("run")) {
    const toml::table& run = reader.table(*node, "run");
    reader.onlyKeys(run, {"time_limit"}, "in [run]");
    if (const toml::node* limit = run.get("time_limit")) {
      design.timeLimit = reader.number(*limit, "time_limit");
      if (design.timeLimit <= 0) reader.fail(*limit, "time_limit must be above 0 seconds");
    }
  }

  for (const toml::table* table : reader.tables(root, "lever")) design.levers.push_back(readLever(reader, *table));
  if (design.levers.empty()) reader.fail(0, use == SearchUse::search ? "the design has no [[lever]] to decide" : "the design has no [[lever]] to fit");
  // One set serves levers and uncertainties, so a name stands for a single factor across the
  // design.
  std::set<std::string> names;
  for (const Lever& decided : design.levers)
    if (!names.insert(decided.factor.name).second) reader.fail(decided.factor.line, "a second lever named '" + decided.factor.name + "'");
  for (const toml::table* table : reader.tables(root, "uncertainty")) {
    design.scenarios.uncertainties.push_back(readFactorTable(*table, file));
    const Factor& added = design.scenarios.uncertainties.back();
    if (!names.insert(added.name).second) reader.fail(added.line, "a second lever or uncertainty named '" + added.name + "'");
  }

  // Placed before the two uses part, so that levers to be fitted are checked as well as those to
  // be searched.
  refuseOutOfRange(reader, design);

  if (use == SearchUse::calibration) {
    // The keys are tested for being there at all, so even an empty [search] table is refused in a
    // calibration.
    if (!design.scenarios.uncertainties.empty() || root.get("robustness") || root.get("objective") || root.get("constraint") ||
        root.get("search"))
      reader.fail(0, "a calibration fits its levers to the targets alone: no uncertainty, robustness, objective, constraint or search");
    design.calibration = readCalibration(reader, root);
    return design;
  }
  if (root.get("calibration")) reader.fail(*root.get("calibration"), "[calibration] belongs to worldsim-ensemble calibrate");

  if (const toml::node* node = root.get("robustness")) {
    const toml::table& robustness = reader.table(*node, "robustness");
    reader.onlyKeys(robustness, {"scenarios", "sampling", "seed"}, "in [robustness]");
    const toml::node* count = robustness.get("scenarios");
    if (count == nullptr) reader.fail(*node, "[robustness] needs scenarios = N, the scenarios each policy is tried in");
    // A whole number below 1 gets a message of its own; anything else goes through the usual
    // bounds check. The 0 after the comma only gives that branch a value of the right type, as
    // fail does not return.
    design.scenarios.count = static_cast<int>(count->is_integer() && **count->as_integer() < 1
                                                  ? (reader.fail(*count, "the scenario set is empty: scenarios must be at least 1"), 0)
                                                  : reader.integer(*count, "scenarios", 1, 1000000));
    if (const toml::node* sampling = robustness.get("sampling")) {
      const std::string name = reader.text(*sampling, "sampling");
      if (name == "lhs") design.scenarios.sampling = Sampling::latinHypercube;
      else if (name == "random") design.scenarios.sampling = Sampling::random;
      else if (name == "sobol") design.scenarios.sampling = Sampling::sobol;
      else reader.fail(*sampling, "unknown sampling '" + name + "' (lhs, random or sobol)");
    }
    if (const toml::node* seed = robustness.get("seed"))
      design.scenarios.seed = static_cast<unsigned long long>(reader.integer(*seed, "seed", 0, 9007199254740992LL));
    // Uncertainties and [robustness] must come together: this refuses the table without factors,
    // and the branch below refuses factors without the table.
    if (design.scenarios.uncertainties.empty()) reader.fail(*node, "[robustness] samples the [[uncertainty]] factors, and there is none");
  } else if (!design.scenarios.uncertainties.empty()) {
    reader.fail(0, "[[uncertainty]] factors need [robustness] scenarios = N");
  }

  // The order in the file is kept and has meaning: the reference values are matched to it by
  // position, and the trade-off chart shows the first two.
  for (const toml::table* table : reader.tables(root, "objective")) {
    reader.onlyKeys(*table, {"name", "outcome", "lever", "statistic", "percentile", "sense"}, "in an [[objective]]");
    Objective objective;
    objective.measure = readMeasure(reader, *table, design, "objective");
    const toml::node* sense = table->get("sense");
    if (sense == nullptr) reader.fail(objective.measure.line, "an [[objective]] needs sense = \"minimise\" or \"maximise\"");
    const std::string how = reader.text(*sense, "sense");
    // Both spellings lead to the same sense.
    if (how == "minimise" || how == "minimize") objective.sense = Sense::minimise;
    else if (how == "maximise" || how == "maximize") objective.sense = Sense::maximise;
    else reader.fail(*sense, "sense must be \"minimise\" or \"maximise\", not '" + how + "'");
    design.objectives.push_back(std::move(objective));
  }
  if (design.objectives.empty()) reader.fail(0, "the design has no [[objective]]");
  for (const toml::table* table : reader.tables(root, "constraint")) {
    reader.onlyKeys(*table, {"name", "outcome", "lever", "statistic", "percentile", "at_least", "at_most"}, "in a [[constraint]]");
    Constraint constraint;
    constraint.measure = readMeasure(reader, *table, design, "constraint");
    // Regret is measured from the best value, and a constraint has no sense to say which end is
    // best.
    if (constraint.measure.statistic == RobustStatistic::regret)
      reader.fail(constraint.measure.line, "regret needs a sense: it belongs to objectives");
    if (const toml::node* n = table->get("at_least")) constraint.atLeast = reader.number(*n, "at_least");
    if (const toml::node* n = table->get("at_most")) constraint.atMost = reader.number(*n, "at_most");
    // Either bound is enough, and both together hold the measure within a band.
    if (!constraint.atLeast && !constraint.atMost) reader.fail(constraint.measure.line, "a [[constraint]] needs at_least or at_most");
    design.constraints.push_back(std::move(constraint));
  }
  // Objectives and constraints share one set of names, so a constraint on an objective's outcome
  // needs a name of its own.
  std::set<std::string> columns;
  for (const Objective& o : design.objectives)
    if (!columns.insert(o.measure.name).second) reader.fail(o.measure.line, "a second objective named '" + o.measure.name + "' (give it a name)");
  for (const Constraint& c : design.constraints)
    if (!columns.insert(c.measure.name).second) reader.fail(c.measure.line, "a second objective or constraint named '" + c.measure.name + "' (give it a name)");

  readSearch(reader, root, design);
  const int objectives = static_cast<int>(design.objectives.size());
  if (isMultiObjective(design.search.algorithm) && objectives < 2)
    reader.fail(*root.get("search"), std::string(algorithmName(design.search.algorithm)) + " needs two objectives or more; cmaes, de, pso and sade take one");
  if (!isMultiObjective(design.search.algorithm) && objectives > 1)
    reader.fail(*root.get("search"), std::string(algorithmName(design.search.algorithm)) + " takes one objective; nsga2, moead and nspso take more");
  // An empty list means that no reference was given, so its length is compared only when there is
  // one.
  if (!design.search.reference.empty() && static_cast<int>(design.search.reference.size()) != objectives)
    reader.fail(*root.get("search"), "reference needs one value per objective (" + std::to_string(objectives) + ")");
  const std::map<std::string, double>& known = algorithmDefaults(design.search.algorithm);
  for (const auto& [key, value] : design.search.settings) {
    if (known.contains(key)) continue;
    std::string settings;
    // The message lists the settings this algorithm takes, gathered from the same map that refused
    // the name.
    for (const auto& [name, unused] : known) settings += (settings.empty() ? "" : ", ") + name;
    reader.fail(*root.get("search"), "unknown setting '" + key + "' of " + algorithmName(design.search.algorithm) + " (" + settings + ")");
  }
  // emplace leaves a key that is already there, so written values win over defaults: nsga2 with cr
  // = 0.8 keeps it and gains eta_c 10, m 0.01 and eta_m 50. From here on each setting of the
  // algorithm is present.
  for (const auto& [key, value] : known) design.search.settings.emplace(key, value);
  // Needs the defaults filled in above, as a missing key would read as 0 and pass. With the
  // default of 20 neighbours, a population of 20 is refused and one of 21 accepted.
  if (design.search.algorithm == SearchAlgorithm::moead && design.search.settings["neighbours"] >= design.search.population)
    reader.fail(*root.get("search"), "moead's neighbours must be fewer than the population");
  if (design.scenarios.uncertainties.size() > 0 && static_cast<int>(design.scenarios.uncertainties.size()) > mostFactors(design.scenarios.sampling))
    reader.fail(0, "too many uncertainties for the sampling");
  return design;
}

// Names the decisions in the order of a policy's values: a lever, then its start year if that is
// decided too. Levers A, with start years, and B give A, A.from, B. The summary and the parallel
// chart pair these names with the decisions by position, so a change of order here must be made
// there as well.
std::vector<std::string> decisionNames(const SearchDesign& design) {
  std::vector<std::string> names;
  for (const Lever& decided : design.levers) {
    names.push_back(decided.factor.name);
    if (decided.startYears) names.push_back(decided.factor.name + ".from");
  }
  return names;
}

// Describes the model runs behind the search as an ordinary ensemble design: the same world,
// scenario files and sampling, with the uncertainties as its factors. The levers are left out,
// since their values belong to a policy and not to the sampled scenarios.
Design runDesignOf(const SearchDesign& design) {
  Design run;
  run.file = design.file;
  run.world = design.world;
  run.scenarios = design.scenarioFiles;
  run.worldLine = design.worldLine;
  run.scenariosLine = design.scenariosLine;
  run.factors = design.scenarios.uncertainties;
  run.sampling = design.scenarios.sampling;
  run.samples = design.scenarios.count;
  run.seed = design.scenarios.seed;
  run.timeLimit = design.timeLimit;
  std::set<std::string> seen;
  // Several measures may use one outcome; the set lets it through once, and the outcomes keep the
  // order in which they were first asked for.
  const auto add = [&](const std::string& name) {
    if (seen.insert(name).second) run.outcomes.push_back(outcomeNamed(name));
  };
  // A measure of a lever holds no outcome and is passed over, as its value comes from the policy
  // itself.
  for (const Objective& o : design.objectives)
    if (o.measure.measure) for (const std::string& name : o.measure.measure->outcomes()) add(name);
  for (const Constraint& c : design.constraints)
    if (c.measure.measure) for (const std::string& name : c.measure.measure->outcomes()) add(name);
  // A target becomes an outcome name of country, variable and year: country A, variable b and year
  // 70 ask for A.b.70. Rows that repeat a target ask for it once.
  if (design.calibration)
    for (const Target& t : design.calibration->targets) add(t.country + "." + t.variable + "." + std::to_string(t.year));
  return run;
}
