// Reading design files: a full design, and each kind of fault reported with
// the line it is on before anything runs.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "designs/design.h"
#include "designs/sampling.h"

namespace {

namespace fs = std::filesystem;

// The process id in the directory's name keeps test programs that run at the same time apart.
// Within one process a second call with the same name overwrites the first file, so a design must
// be read before the next is written. The stream is a temporary that closes at the end of its
// statement, before the path is returned.
fs::path writeDesign(const std::string& text, const char* name = "design.toml") {
  const fs::path directory = fs::temp_directory_path() / ("designTest-" + std::to_string(::getpid()));
  fs::create_directories(directory);
  const fs::path file = directory / name;
  std::ofstream(file) << text;
  return file;
}

const char* const goodDesign = R"(world = "baseline"
scenarios = ["high-saving.txt"]

[sampling]
method = "morris"
samples = 10
levels = 6
seed = 42

[run]
time_limit = 5

[[factor]]
name = "depreciation"
input = "world.depreciationRate"
change = "set"
range = [0.03, 0.07]

[[factor]]
input = "poor*.fertility.*"
change = "scale"
range = [0.5, 2]
distribution = "log-uniform"

[[factor]]
name = "education"
input = "rich1.educationShare"
change = "set"
values = [0.02, 0.04, 0.08]

[[outcome]]
variable = "gdpPerHead"
country = "poor1"
year = 102

[[outcome]]
name = "pollution late"
variable = "worldPollution"
country = "world"
years = [90, 102]
statistic = "mean"

[data]
variables = ["population"]
countries = ["world", "poor1"]
)";

TEST(Design, ReadsEveryPartOfAFullDesign) {
  const fs::path file = writeDesign(goodDesign);
  const Design design = readDesign(file);
  // Paths in a design are taken from the design file's own directory, not from where the program
  // was started.
  EXPECT_EQ(design.world, file.parent_path() / "baseline");
  ASSERT_EQ(design.scenarios.size(), 1u);
  EXPECT_EQ(design.scenarios[0], file.parent_path() / "high-saving.txt");
  EXPECT_EQ(design.sampling, Sampling::morris);
  EXPECT_EQ(design.samples, 10);
  EXPECT_EQ(design.levels, 6);
  EXPECT_EQ(design.seed, 42u);
  EXPECT_EQ(design.timeLimit, 5);
  ASSERT_EQ(design.factors.size(), 3u);
  EXPECT_EQ(design.factors[0].name, "depreciation");
  EXPECT_EQ(design.factors[0].change, FactorChange::set);
  EXPECT_EQ(design.factors[0].low, 0.03);
  EXPECT_EQ(design.factors[0].high, 0.07);
  // This is the line of the [[factor]] header, where faults of the factor as a whole are reported.
  EXPECT_EQ(design.factors[0].line, 13);
  EXPECT_EQ(design.factors[1].name, "poor*.fertility.*");  // the input names an unnamed factor
  EXPECT_EQ(design.factors[1].change, FactorChange::scale);
  EXPECT_EQ(design.factors[1].distribution, Distribution::logUniform);
  EXPECT_EQ(design.factors[2].distribution, Distribution::values);
  EXPECT_EQ(design.factors[2].values, (std::vector<double>{0.02, 0.04, 0.08}));
  ASSERT_EQ(design.outcomes.size(), 2u);
  // An outcome without a name gets country, variable and year joined by dots, and its single year
  // serves as both first and last.
  EXPECT_EQ(design.outcomes[0].name, "poor1.gdpPerHead.102");
  EXPECT_EQ(design.outcomes[0].firstYear, 102);
  EXPECT_EQ(design.outcomes[0].lastYear, 102);
  EXPECT_EQ(design.outcomes[1].name, "pollution late");
  EXPECT_EQ(design.outcomes[1].statistic, Statistic::mean);
  EXPECT_EQ(design.outcomes[1].firstYear, 90);
  EXPECT_EQ(design.dataVariables, std::vector<std::string>{"population"});
  EXPECT_EQ(design.dataCountries, (std::vector<std::string>{"world", "poor1"}));
  // Morris sampling walks 10 trajectories, each a starting point and one step for each of the 3
  // factors: 10 * (3 + 1) = 40 runs. The faults about kept reports rest on this 40.
  EXPECT_EQ(runCount(design), 10 * 4);
}

// The good design with one line replaced (1-based), or with text added.
std::string changed(int line, const std::string& replacement, std::string text = goodDesign) {
  std::size_t start = 0;
  // Steps over line - 1 line breaks, so start ends on the first character of the wanted line. The
  // line must exist: past the last one find gives npos, and adding 1 brings start back to 0.
  for (int i = 1; i < line; ++i) start = text.find('\n', start) + 1;
  const std::size_t end = text.find('\n', start);
  // The line break itself stays, so an empty replacement leaves a blank line and the lines below
  // keep their numbers, while each line break in the replacement moves them down by one. In nested
  // calls the inner one runs first and edits the lower line, so the outer one's number still
  // holds.
  return text.replace(start, end - start, replacement);
}

TEST(Design, EachFaultNamesItsLine) {
  struct Case {
    const char* what;
    std::string text;
    // A fault in one key is mostly reported at that key; what concerns a factor as a whole, such
    // as a missing change or a repeated name, at its header.
    int line;
    const char* message;
  };
  // Inserted lines count in the expected numbers. For the group named as a factor, one line is
  // added after 17 and one after 22, so the header of the third factor moves from 25 to 27. The
  // range from -1e308 to 1.7e308 has ends that a double can hold, but its width of 2.7e308
  // overflows. Columns count from 1 within the expression: the one ending in a slash has 23
  // characters, so the number it lacks is expected at column 24.
  const Case cases[] = {
      {"syntax", changed(8, "seed = = 4"), 8, ""},
      {"unknown key", changed(8, "sead = 4"), 8, "unknown key 'sead'"},
      {"unknown method", changed(5, "method = \"halton\""), 5, "unknown sampling method"},
      {"unknown input", changed(15, "input = \"depreciationRate\""), 15, "unknown input (nearest: world.depreciationRate"},
      {"reversed range", changed(17, "range = [0.07, 0.03]"), 17, "reversed"},
      {"empty range", changed(17, "range = [0.05, 0.05]"), 17, "empty"},
      {"range wider than a real", changed(17, "range = [-1e308, 1.7e308]"), 17, "wider than the largest real"},
      {"log of zero", changed(22, "range = [0, 2]"), 22, "above 0"},
      {"no change", changed(16, ""), 13, "change"},
      {"too few trajectories", changed(6, "samples = 1"), 6, "at least 2"},
      {"odd Morris levels", changed(7, "levels = 5"), 7, "even"},
      {"outcome year", changed(34, "year = 103"), 34, "outside the run's years 1..102"},
      {"outcome year zero", changed(34, "year = 0"), 34, "outside"},
      {"reversed years", changed(40, "years = [102, 90]"), 40, "reversed"},
      {"unknown country", changed(33, "country = \"poor3\""), 33, "unknown country"},
      {"unknown variable", changed(32, "variable = \"gdpPerHeat\""), 32, "unknown variable"},
      {"no row for the world", changed(33, "country = \"world\""), 32, "no gdpPerHead for world"},
      {"duplicate factor", changed(26, "name = \"depreciation\""), 25, "second factor named 'depreciation'"},
      {"time limit", changed(11, "time_limit = 0"), 11, "above 0"},
      {"kept run 0", changed(11, "time_limit = 5\nkeep_reports = [3, 0]"), 12, "numbered from 1, not 0"},
      {"kept run beyond the design", changed(11, "time_limit = 5\nkeep_reports = [41]"), 12, "design has 40 runs"},
      {"more kept runs than the design's", changed(11, "time_limit = 5\nkeep_reports = 99999999"), 12, "design has 40 runs"},
      {"kept reports as text", changed(11, "time_limit = 5\nkeep_reports = \"all\""), 12, "a count of runs"},
      {"values and range", changed(29, "values = [1, 2]\nrange = [1, 2]"), 29, "either values or a range"},
      {"start years without a value", changed(29, "from = [10, 40]"), 29, "needs the value its change makes"},
      {"start years and values", changed(29, "value = 0.06\nfrom = [10, 40]\nvalues = [1]"), 30, "not a range"},
      {"a value without start years", changed(17, "range = [0.03, 0.07]\nvalue = 2"), 18, "start-year factor"},
      {"start years falling", changed(29, "value = 0.06\nfrom = [40, 10]"), 30, "must rise"},
      {"a path ending before its start", changed(29, "value = 0.06\nfrom = [10, 40]\nto = 30"), 31, "must end"},
      {"a path from year 1", changed(17, "range = [0.03, 0.07]\nfrom = 1\nto = 10"), 18, "year 2 or later"},
      {"a year beyond the run", changed(17, "range = [0.03, 0.07]\nfrom = 103"), 18, "must lie in 1 to 102"},
      {"an input read only at the start", changed(15, "input = \"poor1.population\"", changed(17, "range = [0.03, 0.07]\nfrom = 20")),
       18, "poor1.population is read only at the start"},
      {"a group of one factor", changed(17, "range = [0.03, 0.07]\ngroup = \"g\""), 13, "group 'g' has only factor 'depreciation'"},
      {"a group named as a factor",
       changed(17, "range = [0.03, 0.07]\ngroup = \"education\"", changed(22, "range = [0.5, 2]\ngroup = \"education\"")), 27,
       "group 'education' has the name of a factor"},
      {"a group in a design of another method",
       changed(5, "method = \"lhs\"", changed(7, "", changed(17, "range = [0.03, 0.07]\ngroup = \"g\"", changed(22, "range = [0.5, 2]\ngroup = \"g\"")))),
       13, "groups belong to morris and saltelli sampling only"},
      {"an empty group name", changed(17, "range = [0.03, 0.07]\ngroup = \"\""), 18, "group name must not be empty"},
      {"two set factors on one input", changed(27, "input = \"world.depreciation*\""), 25,
       "factors 'depreciation' and 'education' both set world.depreciationRate"},
      {"a bad expression", changed(32, "expression = \"poor1.gdpPerHed[102] / 2\"", changed(33, "", changed(34, ""))), 32,
       "column 1: no variable 'gdpPerHed' (nearest: poor1.gdpPerHead"},
      {"an expression beside a variable", changed(33, "expression = \"poor1.gdpPerHead[102]\""), 32, "not both"},
      {"a bad named outcome", std::string(goodDesign) + "[outcomes]\ncatch_up = \"poor1.gdpPerHead[102] /\"\n", 47,
       "column 24: expected a number"},
      {"a name used before it is made", std::string(goodDesign) + "[outcomes]\nlater = \"early * 2\"\nearly = \"poor1.gdpPerHead[102]\"\n", 47,
       "no outcome or country 'early'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path file = writeDesign(c.text);
    try {
      readDesign(file);
      ADD_FAILURE() << "no error";
    } catch (const DesignError& error) {
      EXPECT_EQ(error.line, c.line) << error.what();
      EXPECT_NE(std::string(error.what()).find(file.string() + ":" + std::to_string(c.line) + ": "), std::string::npos)
          << error.what();
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

TEST(Design, NamedOutcomesAreExpressionsAndTrajectoriesAColumnAYear) {
  // The delimiter toml is needed because the text holds a closing bracket followed by a quote, at
  // the end of passes, which would end a plain raw string.
  const fs::path file = writeDesign(std::string(goodDesign) + R"toml(
[outcomes]
catch_up = "poor1.gdpPerHead[102] / middle1.gdpPerHead[102]"
path = "poor1.gdpPerHead[100:102] / middle1.gdpPerHead[*]"
passes = "first_year(poor1.gdpPerHead > middle1.gdpPerHead)"
)toml");
  const Design design = readDesign(file);
  std::vector<std::string> names;
  for (const Outcome& outcome : design.outcomes) names.push_back(outcome.name);
  // The [[outcome]] tables come first, then the [outcomes] in file order. The slice 100:102
  // includes both ends and so turns path into three outcomes.
  EXPECT_EQ(names, (std::vector<std::string>{"poor1.gdpPerHead.102", "pollution late", "catch_up", "path[100]",
                                             "path[101]", "path[102]", "passes"}));
  EXPECT_EQ(design.outcomes[0].variable, "gdpPerHead");  // one series: its unit and fans
  EXPECT_EQ(design.outcomes[2].variable, "");
  EXPECT_EQ(design.outcomes[4].year, 101);
}

// The uncertainties come before the levers, so in the factors and in each run's values 0 and 1 are
// uncertainties and 2 and 3 are levers. The lever schoolFrom has no range: its value is fixed at
// 0.06, and what varies is the start year, from 1 to 40.
const char* const crossedDesign = R"toml(world = "baseline"
[sampling]
method = "lhs"
scenarios = 5
policies = 3
seed = 7
[[uncertainty]]
name = "depreciation"
input = "world.depreciationRate"
change = "set"
range = [0.03, 0.07]
[[uncertainty]]
name = "fertility"
input = "poor*.fertility.*"
change = "scale"
range = [0.5, 2]
[[lever]]
name = "school"
input = "poor1.educationShare"
change = "set"
range = [0.02, 0.08]
[[lever]]
name = "schoolFrom"
input = "middle1.educationShare"
change = "set"
value = 0.06
from = [1, 40]
[[outcome]]
expression = "poor1.gdpPerHead[102]"
)toml";

TEST(Design, UncertaintiesAndLeversCrossEveryScenarioWithEveryPolicy) {
  const Design design = readDesign(writeDesign(crossedDesign));
  ASSERT_TRUE(design.crossed());
  EXPECT_EQ(design.uncertainties, 2);
  ASSERT_EQ(runCount(design), 15);
  const std::vector<Variant> runs = makeVariants(design);
  ASSERT_EQ(runs.size(), 15u);
  // The scenarios are the uncertainties' own lhs points, the policies the
  // levers' points drawn with the next seed.
  Design scenarios = design, policies = design;
  // With uncertainties at 0 each half is sampled as a plain design. The scenarios keep the count
  // and seed they were read with, 5 and 7; the policies need their own.
  scenarios.uncertainties = policies.uncertainties = 0;
  scenarios.factors.resize(2);
  policies.factors.erase(policies.factors.begin(), policies.factors.begin() + 2);
  policies.samples = 3;
  policies.seed = 8;
  const std::vector<Variant> s = makeVariants(scenarios), p = makeVariants(policies);
  for (const Variant& run : runs) {
    SCOPED_TRACE(run.run);
    // The block is the scenario and the point is the policy, both from 1, and the policy changes
    // fastest: block 3 and point 2 make run (3 - 1) * 3 + 2 = 8.
    EXPECT_EQ(run.run, (run.block - 1) * 3 + run.point);
    const std::vector<double>& a = s[static_cast<std::size_t>(run.block - 1)].values;
    const std::vector<double>& b = p[static_cast<std::size_t>(run.point - 1)].values;
    EXPECT_EQ(run.values, (std::vector<double>{a[0], a[1], b[0], b[1]}));
    EXPECT_EQ(run.values[3], std::floor(run.values[3]));  // a start year
  }

  std::string listed = crossedDesign;
  listed.replace(listed.find("policies = 3\n"), 13, "");
  listed += "[[policy]]\nname = \"early\"\nschool = 0.06\nschoolFrom = 1\n"
            "[[policy]]\nname = \"late\"\nschool = 0.06\nschoolFrom = 20\n";
  const Design named = readDesign(writeDesign(listed));
  EXPECT_EQ(named.policyNames, (std::vector<std::string>{"early", "late"}));
  const std::vector<Variant> listedRuns = makeVariants(named);
  ASSERT_EQ(listedRuns.size(), 10u);
  // Entry 3 is run 4, which is scenario 2 with the second policy, late: (2 - 1) * 2 + 2. The
  // scenario's values equal those drawn above, so listing the policies leaves the sampling of the
  // uncertainties as it was.
  EXPECT_EQ(listedRuns[3].values, (std::vector<double>{s[1].values[0], s[1].values[1], 0.06, 20}));
}

TEST(Design, ACrossedDesignsFaultsNameTheirLines) {
  const std::string base = crossedDesign;
  // Edits by text and not by line, and replaces the first match only. If from is absent, find
  // gives npos and replace throws, so an outdated pattern cannot pass unseen.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = base;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  // A listed policy has to give each lever a value that the lever could take: schoolFrom = 41 lies
  // beyond from = [1, 40], and school = 0.9 beyond [0.02, 0.08]. The last row names fertility,
  // which is an uncertainty and so no key of a policy.
  const std::pair<std::string, const char*> cases[] = {
      {replaced("scenarios = 5", "samples = 5"), "counts scenarios and policies, not samples"},
      {replaced("policies = 3\n", ""), "needs the count of policies"},
      {replaced("method = \"lhs\"", "method = \"saltelli\""), "crossed by grid, random, lhs or sobol"},
      {replaced("[[lever]]\nname = \"school\"", "[[factor]]\nname = \"school\""), "has no [[factor]]"},
      {replaced("policies = 3\n", "") + "[[policy]]\nschool = 0.06\n", "gives no value of lever schoolFrom"},
      {replaced("policies = 3\n", "") + "[[policy]]\nschool = 0.06\nschoolFrom = 41\n", "whole year 1 to 40"},
      {replaced("policies = 3\n", "") + "[[policy]]\nschool = 0.9\nschoolFrom = 4\n", "in its range"},
      {replaced("policies = 3\n", "") + "[[policy]]\nschool = 0.06\nschoolFrom = 4\nfertility = 1\n",
       "unknown key 'fertility' in a [[policy]]"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(message);
    try {
      readDesign(writeDesign(text));
      ADD_FAILURE() << "no error";
    } catch (const DesignError& error) {
      EXPECT_GT(error.line, 0) << error.what();
      EXPECT_NE(std::string(error.what()).find(message), std::string::npos) << error.what();
    }
  }
}

TEST(Design, KeptReportsAreTheFirstRunsOrAListOfRuns) {
  // Asks about each of the good design's 40 runs in turn, so the result shows the runs kept
  // whichever form the key took.
  auto kept = [](const std::string& text) {
    const Design design = readDesign(writeDesign(text));
    std::set<int> runs;
    for (int run = 1; run <= 40; ++run)
      if (design.keepsReports(run)) runs.insert(run);
    return runs;
  };
  EXPECT_EQ(kept(goodDesign), std::set<int>{});
  EXPECT_EQ(kept(changed(11, "time_limit = 5\nkeep_reports = 3")), (std::set<int>{1, 2, 3}));
  EXPECT_EQ(kept(changed(11, "time_limit = 5\nkeep_reports = [40, 7, 7]")), (std::set<int>{7, 40}));
}

TEST(Design, ScaleFactorsMayShareAnInputWithEachOtherAndWithASetFactor) {
  // The first scales poor1's fertility, which the good design's second
  // factor scales too; the other scales the depreciation rate its first sets.
  const std::string text = std::string(goodDesign) +
                           "[[factor]]\nname = \"poor1Fertility\"\ninput = \"poor1.fertility.*\"\n"
                           "change = \"scale\"\nrange = [0.9, 1.1]\n"
                           "[[factor]]\nname = \"depreciationScale\"\ninput = \"world.depreciationRate\"\n"
                           "change = \"scale\"\nrange = [0.9, 1.1]\n";
  // Reading without an error is the point here; the 3 factors of the good design and the 2 added
  // make 5. Two set factors on one input would be refused.
  EXPECT_EQ(readDesign(writeDesign(text)).factors.size(), 5u);
}

TEST(Design, SampleCountsTooSmallForTheirMethodAreRefused) {
  for (const char* method : {"lhs", "sobol", "saltelli"}) {
    SCOPED_TRACE(method);
    // The samples key is on the fourth line, where the fault must be reported. Nothing here
    // creates the world w, and readDesign does not look for it.
    const std::string text = "world = \"w\"\n[sampling]\nmethod = \"" + std::string(method) +
                             "\"\nsamples = 1\n[[factor]]\ninput = \"world.depreciationRate\"\nchange = \"set\"\n"
                             "range = [0, 1]\n[[outcome]]\nvariable = \"worldPollution\"\ncountry = \"world\"\nyear = 5\n";
    try {
      readDesign(writeDesign(text));
      ADD_FAILURE() << "no error";
    } catch (const DesignError& error) {
      EXPECT_EQ(error.line, 4);
    }
  }
}

TEST(Design, AMissingWorldOrScenarioIsNamedBeforeAnyRun) {
  const fs::path file = writeDesign(goodDesign, "missing.toml");
  const Design design = readDesign(file);
  try {
    checkRunnable(design);
    ADD_FAILURE() << "no error";
  } catch (const DesignError& error) {
    EXPECT_EQ(error.line, 1);
    EXPECT_NE(std::string(error.what()).find("input.txt"), std::string::npos);
  }
}

}  // namespace

namespace {

// A scale factor is checked against the world's own value times its ends:
// rich1's education share of 0.05 times 30 is above 1.
TEST(Design, AScaleRangeThatTakesTheWorldsValueOutOfItsRangeIsAWarning) {
  // With 0.05 in the world the first range reaches 1.5 and the second only 0.1.
  for (const auto& [range, warned] : {std::pair{"[0.5, 30]", true}, std::pair{"[0.5, 2]", false}}) {
    // The macro is a string literal that the compiler joins to its neighbours. A real world is
    // needed here, since the warning depends on the value it holds for the input.
    const std::string text = "world = \"" WORLDSIM_SOURCE_DIR "/examples/baseline\"\n[sampling]\nmethod = "
                             "\"random\"\nsamples = 4\n[[factor]]\ninput = \"rich1.educationShare\"\nchange = "
                             "\"scale\"\nrange = " + std::string(range) +
                             "\n[[outcome]]\nvariable = \"gdpPerHead\"\ncountry = \"poor1\"\nyear = 102\n";
    const std::vector<std::string> warnings = designWarnings(readDesign(writeDesign(text, "scaled.toml")));
    ASSERT_EQ(warnings.size(), warned ? 1u : 0u) << range;
    if (warned) {
      EXPECT_NE(warnings[0].find("sensible range of rich1.educationShare"), std::string::npos) << warnings[0];
    }
  }
}

TEST(Design, ASetRangeBeyondAnInputsSensibleRangeIsAWarningWithItsLine) {
  const fs::path file = writeDesign(changed(17, "range = [0.03, 7]"), "wide.toml");
  const std::vector<std::string> warnings = designWarnings(readDesign(file));
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find(file.string() + ":13: warning: factor 'depreciation'"), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[0].find("world.depreciationRate"), std::string::npos) << warnings[0];
  EXPECT_TRUE(designWarnings(readDesign(writeDesign(goodDesign))).empty());
}

}  // namespace
