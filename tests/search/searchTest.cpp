// worldsim-ensemble search on the example world: the robust statistics of
// every policy against its recorded runs, a seeded search repeated, killed
// and resumed, and designs refused before anything runs.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "ensemble/ensembleSupport.h"

namespace fs = std::filesystem;

namespace {

// This has to come first in a design: in TOML a key that follows a table header belongs to that
// table. The refusal test replaces the path inside this text.
const std::string world = "world = \"" WORLDSIM_SOURCE_DIR "/examples/baseline\"\n";

// Shared by both designs of these tests. The `from` range of the first lever adds a decision of
// its own, reported in the column education.from. The refusal test searches for some of these
// lines word for word, so a change of wording or spacing here must be made there too.
std::string levers() {
  return R"(
[[lever]]
name = "education"
input = "poor1.educationShare"
change = "set"
range = [0.01, 0.08]
from = [1, 20]

[[lever]]
name = "elderly"
input = "poor1.elderlyParticipation"
change = "set"
range = [0.2, 1.0]

[[uncertainty]]
name = "depreciation"
input = "world.depreciationRate"
change = "scale"
range = [0.8, 1.2]

[[uncertainty]]
name = "poorTechnology"
input = "poor*.technology"
change = "scale"
range = [0.8, 1.1]
)";
}

// A search of `generations` of 8 policies in `scenarios` scenarios, with
// every statistic among its objectives.
std::string designText(int generations, int scenarios) {
  // A search evaluates 8 * (generations + 1) policies, each in every scenario: 2 generations and 6
  // scenarios make 24 policies and 144 runs. The counts in the tests below rest on the population
  // of 8.
  return world + "[search]\nalgorithm = \"nsga2\"\npopulation = 8\ngenerations = " + std::to_string(generations) +
         "\nseed = 3\n[robustness]\nscenarios = " + std::to_string(scenarios) + "\nseed = 2\n" + levers() + R"(
[[objective]]
name = "catchUp"
outcome = "poor1.gdpPerHead.102 >= middle1.gdpPerHead.102"
statistic = "share"
sense = "maximise"

[[objective]]
name = "gdp"
outcome = "poor1.gdpPerHead.102"
statistic = "mean"
sense = "maximise"

[[objective]]
name = "gdpLow"
outcome = "poor1.gdpPerHead.102"
statistic = "percentile"
percentile = 10
sense = "maximise"

[[objective]]
name = "crowded"
outcome = "poor1.population.102"
statistic = "worst"
sense = "minimise"

[[objective]]
name = "gdpRegret"
outcome = "poor1.gdpPerHead.102"
statistic = "regret"
sense = "maximise"

[[objective]]
name = "cost"
lever = "education"
sense = "minimise"

[[constraint]]
name = "someGdp"
outcome = "poor1.gdpPerHead.102"
statistic = "mean"
at_least = 1
)";
}

// The file name is part of what is tested: the refusal test expects "search.toml:" in the error
// text.
fs::path writeDesign(const fs::path& scratch, const std::string& text) {
  const fs::path file = scratch / "search.toml";
  writeText(file, text);
  return file;
}

// The rows of a CSV file by the header's names.
std::vector<std::map<std::string, std::string>> namedRows(const fs::path& file) {
  const auto rows = csvRows(file);
  std::vector<std::map<std::string, std::string>> named;
  // Row 0 is the header. With an empty file the loop does not start, so rows[0] is never touched.
  for (std::size_t r = 1; r < rows.size(); ++r) {
    std::map<std::string, std::string> row;
    // A row shorter than the header leaves its last names out of the map, so a later at() throws
    // instead of passing an empty cell off as a value.
    for (std::size_t c = 0; c < rows[0].size() && c < rows[r].size(); ++c) row[rows[0][c]] = rows[r][c];
    named.push_back(row);
  }
  return named;
}

// The tests compare the parsed values with EXPECT_EQ, so they rely on the files carrying enough
// digits to give back the same double. Text that is no number reads as 0.
double real(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// Counts line ends, so a last line that is still being written is not counted yet. The resume test
// polls a growing file with this.
std::size_t lineCount(const fs::path& file) {
  const std::string text = readText(file);
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

}  // namespace

// Recomputes every statistic from the single runs in outcomes.csv and compares it with the
// policy's row in evaluations.csv. The comparisons are exact, so the arithmetic here has to round
// as the program's does.
TEST(Search, EachPolicyIsTheStatisticsOfItsRecordedRuns) {
  const fs::path scratch = makeScratch("search-statistics");
  const fs::path out = scratch / "out";
  const int scenarios = 6;
  const ProgramRun searched = runEnsemble({"search", writeDesign(scratch, designText(2, scenarios)).string(), out.string(), "-j", "4", "--no-charts"});
  ASSERT_EQ(searched.exitCode, 0) << searched.errors;

  // run -> outcome -> value
  std::map<int, std::map<std::string, double>> outcomes;
  for (const auto& row : namedRows(out / "runs" / "outcomes.csv")) outcomes[std::stoi(row.at("run"))][row.at("outcome")] = real(row.at("value"));
  const auto policies = namedRows(out / "evaluations.csv");
  // Three generations of 8, the initial population included; the next check wants 6 runs for each
  // of them.
  ASSERT_EQ(policies.size(), 24u);
  ASSERT_EQ(outcomes.size(), 24u * scenarios);
  std::vector<double> best(scenarios, -INFINITY);
  // Runs are numbered from 1, policy after policy, with the scenarios of a policy in a row. Run 8
  // gives (8 - 1) % 6 = 1, the second scenario, and belongs to policy 2.
  for (const auto& [run, values] : outcomes) best[(run - 1) % scenarios] = std::max(best[(run - 1) % scenarios], values.at("poor1.gdpPerHead.102"));

  for (const auto& policy : policies) {
    const int number = std::stoi(policy.at("policy"));
    SCOPED_TRACE("policy " + policy.at("policy"));
    std::vector<double> gdp, population;
    double holds = 0;
    for (int s = 0; s < scenarios; ++s) {
      // The same numbering the other way round: policy 2 and s = 1 give run 1 * 6 + 1 + 1 = 8.
      const auto& values = outcomes.at((number - 1) * scenarios + s + 1);
      gdp.push_back(values.at("poor1.gdpPerHead.102"));
      population.push_back(values.at("poor1.population.102"));
      holds += values.at("poor1.gdpPerHead.102") >= values.at("middle1.gdpPerHead.102") ? 1 : 0;
    }
    double sum = 0;
    // Added in scenario order and before any sorting, as the rounding of a floating-point sum
    // depends on its order and the mean is compared exactly.
    for (double v : gdp) sum += v;
    std::vector<double> sorted = gdp;
    std::sort(sorted.begin(), sorted.end());
    // The percentile lies between two sorted values: with 6 scenarios `at` is 0.1 * 5 = 0.5, so
    // `low` is halfway between the smallest and the second smallest. Reading the element after it
    // needs at least two scenarios.
    const double at = 0.1 * (scenarios - 1);
    const double low = sorted[static_cast<std::size_t>(at)] + (at - std::floor(at)) * (sorted[static_cast<std::size_t>(at) + 1] - sorted[static_cast<std::size_t>(at)]);
    EXPECT_EQ(real(policy.at("catchUp")), holds / scenarios);
    EXPECT_EQ(real(policy.at("gdp")), sum / scenarios);
    // The constraint is on the same mean as the objective before it, so both columns must hold the
    // same number.
    EXPECT_EQ(real(policy.at("someGdp")), sum / scenarios);
    EXPECT_EQ(real(policy.at("gdpLow")), low);
    // This objective is minimised, so its worst scenario is the one with the largest population.
    EXPECT_EQ(real(policy.at("crowded")), *std::max_element(population.begin(), population.end()));
    // An objective on a lever has no statistic over scenarios; it is the lever's own value.
    EXPECT_EQ(real(policy.at("cost")), real(policy.at("education")));
    EXPECT_EQ(policy.at("feasible"), "true");
    const int from = std::stoi(policy.at("education.from"));
    EXPECT_TRUE(from >= 1 && from <= 20);
    // `best` is taken over all 24 policies, the last ones evaluated among them, so only the rows
    // of the final generation are held against it.
    if (policy.at("generation") == "2") {
      // Regret against the best of each scenario among all the policies evaluated.
      double regret = -INFINITY;
      for (int s = 0; s < scenarios; ++s) regret = std::max(regret, best[s] - gdp[s]);
      EXPECT_EQ(real(policy.at("gdpRegret")), regret);
    }
  }
  // The front holds policies no other evaluated one dominates.
  const auto front = namedRows(out / "front.csv");
  ASSERT_FALSE(front.empty());
  // The sign turns every objective into one to minimise. gdpRegret has +1 although its design says
  // maximise: that sense belongs to the outcome, while the regret itself is better when small.
  const std::vector<std::pair<std::string, int>> senses = {{"catchUp", -1}, {"gdp", -1}, {"gdpLow", -1}, {"crowded", 1}, {"gdpRegret", 1}, {"cost", 1}};
  for (const auto& kept : front) {
    for (const auto& other : policies) {
      bool better = false, worse = false;
      for (const auto& [name, sign] : senses) {
        const double a = sign * real(other.at(name)), b = sign * real(kept.at(name));
        better = better || a < b;
        worse = worse || a > b;
      }
      // Domination needs one objective better and none worse. A policy compared with itself, or
      // with one of equal values, is neither better nor worse and passes.
      EXPECT_FALSE(better && !worse) << "policy " << other.at("policy") << " dominates " << kept.at("policy");
    }
  }
  // A header and one row for each of the three generations; scenarios.csv likewise has a header
  // and a row per scenario.
  EXPECT_EQ(csvRows(out / "convergence.csv").size(), 4u);
  EXPECT_EQ(csvRows(out / "scenarios.csv").size(), static_cast<std::size_t>(scenarios + 1));
}

// A seeded search repeats bit for bit, and one killed (SIGKILL) or
// interrupted (SIGINT) mid-way and resumed ends as the uninterrupted one.
TEST(Search, ASeededSearchRepeatsAndAKilledOrInterruptedOneResumesToTheSameResult) {
  const fs::path scratch = makeScratch("search-resume");
  const fs::path design = writeDesign(scratch, designText(4, 10));
  const std::vector<std::string> kept = {"evaluations.csv", "front.csv", "convergence.csv", "scenarios.csv"};
  // Arguments given in `extra` replace the default "-j 4" instead of adding to it, so a call that
  // passes only --resume runs without a -j.
  const auto search = [&](const fs::path& out, std::vector<std::string> extra = {"-j", "4"}) {
    std::vector<std::string> words = {"search", design.string(), out.string(), "-q"};
    words.insert(words.end(), extra.begin(), extra.end());
    return runEnsemble(words);
  };
  const ProgramRun first = search(scratch / "first");
  ASSERT_EQ(first.exitCode, 0) << first.errors;
  // Another number of jobs than the first run, so the files must depend neither on it nor on the
  // order in which runs finish.
  const ProgramRun again = search(scratch / "again", {"-j", "3"});
  ASSERT_EQ(again.exitCode, 0) << again.errors;
  for (const std::string& file : kept) EXPECT_EQ(readText(scratch / "again" / file), readText(scratch / "first" / file)) << file;

  const fs::path killed = scratch / "killed";
  // Returns while the search is still running, so that the test can watch its files and kill it.
  const int pid = startEnsemble({"search", design.string(), killed.string(), "-j", "2", "-q"}, {}, (scratch / "errors.txt").string());
  // Killed once the runs of more than a generation are recorded, and long before the last.
  const fs::path status = killed / "runs" / "status.csv";
  // 160 lines, against the 8 * 5 * 10 = 400 runs of the whole search, leave more than half of the
  // work to the resumed one.
  ASSERT_TRUE(waitUntil([&] { return fs::exists(status) && lineCount(status) >= 8 * 10 * 2; }))
      << "the search recorded too few runs";
  kill(pid, SIGKILL);
  // A death by signal is reported as a shell does it, here 128 + 9 = 137.
  EXPECT_EQ(waitForExit(pid), 128 + SIGKILL);
  // Had the search finished by itself, the resume would have nothing left to do and the
  // comparisons below would prove nothing.
  ASSERT_FALSE(fs::exists(killed / "summary.txt")) << "the search ended before it was killed";
  const ProgramRun resumed = search(killed, {"--resume", "-j", "4"});
  ASSERT_EQ(resumed.exitCode, 0) << resumed.errors;
  for (const std::string& file : kept) EXPECT_EQ(readText(killed / file), readText(scratch / "first" / file)) << file;
  // Only the number of lines is compared. It would be larger if runs recorded before the kill were
  // recorded again on resuming, and smaller if some were lost.
  EXPECT_EQ(lineCount(killed / "runs" / "status.csv"), lineCount(scratch / "first" / "runs" / "status.csv"));

  // Ctrl-C stops it cleanly, whether a batch of runs is under way or not.
  const fs::path stopped = scratch / "stopped";
  // The callback waits for 85 lines, past the 80 runs of the initial population, so the
  // interruption falls after the next batch has begun.
  const ProgramRun interrupted = runEnsemble({"search", design.string(), stopped.string(), "-j", "2", "-q"}, {}, [&] {
    const fs::path runs = stopped / "runs" / "status.csv";
    EXPECT_TRUE(waitUntil([&] { return fs::exists(runs) && lineCount(runs) >= 8 * 10 + 5; }))
        << "the search recorded too few runs";
  });
  // 128 + 2, the shell's number for an end by SIGINT; the search must also tell the user how to go
  // on.
  EXPECT_EQ(interrupted.exitCode, 130) << interrupted.errors;
  EXPECT_NE(interrupted.errors.find("continue with --resume"), std::string::npos) << interrupted.errors;
  ASSERT_EQ(search(stopped, {"--resume"}).exitCode, 0);
  for (const std::string& file : kept) EXPECT_EQ(readText(stopped / file), readText(scratch / "first" / file)) << file;
}

// Each case makes one replacement in a design that is otherwise good, so the error can only come
// from that change.
TEST(Search, BadDesignsExit64BeforeAnythingRuns) {
  struct Case {
    // `from` is text of the good design, `to` takes its place, and `message` is a part of the
    // error expected.
    std::string description, from, to, message;
  };
  const std::string good = designText(1, 4);
  const std::vector<Case> cases = {
      {"an unknown input", "input = \"poor1.elderlyParticipation\"", "input = \"poor1.elderlyPartcipation\"", "poor1.elderlyPartcipation"},
      {"an unknown outcome", "outcome = \"poor1.population.102\"", "outcome = \"poor1.populaton.102\"", "poor1.populaton"},
      {"an objective that is not a number", "outcome = \"poor1.gdpPerHead.102 >= middle1.gdpPerHead.102\"\nstatistic = \"share\"",
       "outcome = \"poor1.gdpPerHead.102 >= middle1.gdpPerHead.102\"\nstatistic = \"mean\"", "a condition is 1 or 0"},
      {"a range the input does not allow", "range = [0.2, 1.0]", "range = [0.2, 1.5]", "'elderly' reaches 1.5, outside the range of poor1.elderlyParticipation"},
      {"an empty scenario set", "scenarios = 4", "scenarios = 0", "the scenario set is empty"},
      {"a share of no condition", "outcome = \"poor1.gdpPerHead.102 >= middle1.gdpPerHead.102\"", "outcome = \"poor1.gdpPerHead.102\"",
       "a share counts the scenarios in which a condition holds"},
      {"one objective for nsga2", "algorithm = \"nsga2\"", "algorithm = \"cmaes\"", "cmaes takes one objective"},
      {"an unknown setting", "seed = 3\n", "seed = 3\nsettings = { mutation = 0.5 }\n", "unknown setting 'mutation'"},
      {"no budget", "generations = 1\n", "", "needs a budget"},
      {"a missing world", WORLDSIM_SOURCE_DIR "/examples/baseline", "/nonexistent/world", "has no input.txt"},
  };
  const fs::path scratch = makeScratch("search-refused");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    std::string text = good;
    // Only the first occurrence is replaced. The assertion after it catches a `from` that no
    // longer matches the design text; without it the unchanged design would not be the case
    // described.
    const std::size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, c.from.size(), c.to);
    const fs::path out = scratch / "out";
    const ProgramRun refused = runEnsemble({"search", writeDesign(scratch, text).string(), out.string()});
    EXPECT_EQ(refused.exitCode, 64) << refused.errors;
    EXPECT_NE(refused.errors.find(c.message), std::string::npos) << refused.errors;
    EXPECT_NE(refused.errors.find("search.toml:"), std::string::npos) << refused.errors;
    // A refusal must come before the output directory is created. All cases share this path, so
    // one that creates it makes the later ones fail here as well.
    EXPECT_FALSE(fs::exists(out));
  }
}

// The job script of --slurm runs the search it was written for: run here
// as a shell script (the #SBATCH lines are comments), it resumes the
// prepared directory into the same search as one run directly.
TEST(Search, ItsSlurmJobScriptRunsTheSameSearch) {
  const fs::path scratch = makeScratch("search-slurm");
  const fs::path design = writeDesign(scratch, designText(1, 4));
  const fs::path job = scratch / "job";
  // With --no-submit the command prepares the directory and writes the script, and leaves the
  // search itself to the script.
  const ProgramRun written = runEnsemble({"search", design.string(), job.string(), "--slurm", "--no-submit", "--cpus-per-task", "3"});
  ASSERT_EQ(written.exitCode, 0) << written.errors;
  const std::string script = readText(job / "slurm" / "job.sh");
  EXPECT_NE(script.find("#SBATCH --cpus-per-task=3\n"), std::string::npos) << script;
  // Nothing is evaluated yet, so the file compared at the end can only come from running the
  // script.
  EXPECT_FALSE(fs::exists(job / "evaluations.csv"));
  // The quotes keep a scratch path with spaces in one piece. A result of 0 means that the shell
  // ran and the script succeeded.
  ASSERT_EQ(std::system(("sh '" + (job / "slurm" / "job.sh").string() + "' 2> /dev/null").c_str()), 0);
  const ProgramRun direct = runEnsemble({"search", design.string(), (scratch / "direct").string(), "-q", "--no-charts"});
  ASSERT_EQ(direct.exitCode, 0) << direct.errors;
  EXPECT_EQ(readText(job / "evaluations.csv"), readText(scratch / "direct" / "evaluations.csv"));
}

// One objective by CMA-ES, which asks for a policy at a time, and a
// constraint on a lever: every policy that breaks it is marked and kept out
// of the front, and the front is the best feasible policy.
TEST(Search, APolicyThatBreaksAConstraintIsNeverInTheFront) {
  // The limit of 0.04 lies inside the lever's range of 0.01 to 0.08, so the search can propose
  // policies on both sides of it.
  const fs::path scratch = makeScratch("search-constraint");
  const std::string text = world + "[search]\nalgorithm = \"cmaes\"\npopulation = 6\ngenerations = 2\nseed = 5\n"
                           "[robustness]\nscenarios = 3\nseed = 2\n" + levers() + R"(
[[objective]]
name = "gdp"
outcome = "poor1.gdpPerHead.102"
statistic = "worst"
sense = "maximise"

[[constraint]]
name = "cheap"
lever = "education"
at_most = 0.04
)";
  const fs::path out = scratch / "out";
  const ProgramRun searched = runEnsemble({"search", writeDesign(scratch, text).string(), out.string(), "-j", "3", "--no-charts"});
  ASSERT_EQ(searched.exitCode, 0) << searched.errors;
  const auto policies = namedRows(out / "evaluations.csv");
  // 6 policies in each of 3 generations, the initial population included.
  ASSERT_EQ(policies.size(), 18u);
  double best = -INFINITY;
  int broken = 0;
  for (const auto& policy : policies) {
    // The limit itself is allowed: an education share of exactly 0.04 is feasible.
    const bool cheap = real(policy.at("education")) <= 0.04;
    EXPECT_EQ(policy.at("feasible"), cheap ? "true" : "false") << "policy " << policy.at("policy");
    EXPECT_EQ(real(policy.at("cheap")), real(policy.at("education")));
    // Policies that break the constraint are left out even when their gdp is higher, since the
    // front must not prefer them.
    if (cheap) best = std::max(best, real(policy.at("gdp")));
    broken += cheap ? 0 : 1;
  }
  EXPECT_GT(broken, 0) << "no policy broke the constraint: the test shows nothing";
  const auto front = namedRows(out / "front.csv");
  // With a single objective the front comes down to one policy. The assertion also guards front[0]
  // below.
  ASSERT_EQ(front.size(), 1u);
  EXPECT_EQ(front[0].at("feasible"), "true");
  EXPECT_EQ(real(front[0].at("gdp")), best);
}
