// The data file of whole runs: it holds every value of the twelve reports at
// full precision, taken at the moment the report takes it, and nothing but
// the dictionary's variables; the reports and the console do not change.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <charconv>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>

#include "data/variables.h"
#include "reportTool/reportReader.h"
#include "reports/reportFile.h"
#include "run/worldRun.h"

namespace {

using Key = std::tuple<int, std::string, std::string>;  // year, country, variable

struct DataFile {
  std::map<Key, std::string> values;  // the value as written
  std::string problems;               // rows that are not well formed
};

DataFile readDataFile(const std::string& path) {
  DataFile data;
  std::istringstream lines(readWholeFile(path));
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ("year,country,variable,value", line);
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string yearText, country, variable, value;
    std::getline(fields, yearText, ',');
    std::getline(fields, country, ',');
    std::getline(fields, variable, ',');
    std::getline(fields, value);
    const Key key{std::stoi(yearText), country, variable};
    if (value.empty() || !data.values.emplace(key, value).second) {
      data.problems += "empty or repeated row: " + line + "\n";
    }
  }
  return data;
}

std::string rounded(double value, const FieldLayout& field) {
  char text[realTextCapacity];
  std::string_view written(text, formatRealInto(text, value, field.width, field.decimals));
  return std::string(written.substr(written.find_first_not_of(' ')));
}

// Every value of the twelve reports of the run in `directory` against the
// data file: "" when all agree, else the first disagreements and their count.
std::string compareReportsWithData(const std::string& directory, const DataFile& data) {
  std::ostringstream problems;
  int count = 0, checked = 0;
  auto problem = [&](const std::string& text) {
    if (++count <= 10) problems << text << "\n";
  };
  for (const ReportValues& report : readRunReports(directory)) {
    for (const ReportValue& value : report.values) {
      const FieldLayout* field = value.field;
      const Variable* variable = field ? variableOfReportField(*field) : nullptr;
      const std::string where = std::string(report.layout->fileName) + " year " +
                                std::to_string(value.year) + " " +
                                std::string(countryId(value.country)) + " " +
                                std::string(value.variable);
      if (variable == nullptr) {
        problem(where + ": no variable of the dictionary holds this field");
        continue;
      }
      const int country = variable->scope == VariableScope::world ? 0 : value.country;
      auto found = data.values.find({value.year, std::string(countryId(country)),
                                     std::string(variable->name)});
      if (found == data.values.end()) {
        problem(where + ": data.csv has no " + std::string(variable->name));
        continue;
      }
      const double full = std::stod(found->second);
      ++checked;
      if (rounded(full, *field) != value.text) {
        problem(where + ": the report has " + value.text + ", data.csv " +
                std::string(variable->name) + " " + found->second + " rounds to " +
                rounded(full, *field));
      }
    }
  }
  if (checked < 1000) problem("only " + std::to_string(checked) + " report values were checked");
  if (count > 0) problems << count << " disagreements";
  return problems.str();
}

struct WorldCase {
  const char* name;
  const char* world;
  const char* expected;
};

class DataFileOfWorld : public testing::TestWithParam<WorldCase> {};

TEST_P(DataFileOfWorld, HoldsEveryReportValueAndLeavesTheReportsAlone) {
  const WorldRun run = runWorld(std::string(WORLDSIM_SOURCE_DIR) + "/" + GetParam().world, "--data");
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ("", run.errors);
  const std::string expected = std::string(WORLDSIM_SOURCE_DIR) + "/" + GetParam().expected;
  EXPECT_EQ("", firstDifference(readWholeFile(expected + "/console.txt"), run.console));
  for (const std::string& name : reportNames()) {
    EXPECT_EQ("", firstDifference(readWholeFile(expected + "/" + name),
                                  readWholeFile(run.directory + "/" + name)))
        << name << " differs with --data";
  }

  const DataFile data = readDataFile(run.directory + "/data.csv");
  EXPECT_EQ("", data.problems);
  EXPECT_EQ("", compareReportsWithData(run.directory, data));

  // Only dictionary variables, each of them present, at full precision: the
  // text is the shortest that reads back to the same double.
  std::set<std::string> seen;
  for (const auto& [key, text] : data.values) {
    const auto& [year, country, name] = key;
    seen.insert(name);
    ASSERT_NE(nullptr, findVariable(name)) << name << " is not in the dictionary";
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    char shortest[32];
    const auto end = std::to_chars(shortest, shortest + sizeof shortest, value).ptr;
    ASSERT_EQ(text, std::string(shortest, end)) << year << " " << country << " " << name;
  }
  for (const Variable& variable : variables()) {
    EXPECT_EQ(variable.set == AgeSet::none, seen.count(std::string(variable.name)) == 1)
        << variable.name << (variable.set == AgeSet::none ? " is not in data.csv" : " is, unasked");
  }
  EXPECT_EQ(102, std::get<0>(data.values.rbegin()->first));

  EXPECT_EQ(
      "id,name,incomeGroup\n"
      "rich1,rich1,rich\nrich2,rich2,rich\nmiddle1,middle1,middle\nmiddle2,middle2,middle\n"
      "middle3,middle3,middle\npoor1,poor1,poor\npoor2,poor2,poor\n",
      readWholeFile(run.directory + "/countries.csv"));
}

// The optional set adds its rows, after the standard ones of each year and
// country, and leaves every other row and every report as they were.
TEST(DataFileWithAges, AddsTheCohortsAndChangesNothingElse) {
  const std::string world = std::string(WORLDSIM_SOURCE_DIR) + "/examples/baseline";
  const WorldRun plain = runWorld(world, "--data");
  const WorldRun single = runWorld(world, "--data --ages single");
  ASSERT_EQ(single.exitCode, 0) << single.errors;
  for (const std::string& name : reportNames()) {
    EXPECT_EQ("", firstDifference(readWholeFile(plain.directory + "/" + name),
                                  readWholeFile(single.directory + "/" + name))) << name;
  }
  std::istringstream lines(readWholeFile(single.directory + "/data.csv"));
  std::string line, standardRows;
  int ageRows = 0;
  while (std::getline(lines, line)) {
    if (line.find(",populationAge.") == std::string::npos) {
      standardRows += line + "\n";
    } else {
      ++ageRows;
    }
  }
  EXPECT_EQ(readWholeFile(plain.directory + "/data.csv"), standardRows);
  EXPECT_EQ(81 * 7 * 102, ageRows);

  EXPECT_EQ(64, runWorld(world, "--ages five-year").exitCode) << "--ages needs --data";
  EXPECT_EQ(64, runWorld(world, "--data --ages ten-year").exitCode);
}

INSTANTIATE_TEST_SUITE_P(Worlds, DataFileOfWorld,
                         testing::Values(WorldCase{"Reference", "tests/data/reference",
                                                   "tests/data/reference/expected"},
                                         WorldCase{"Example", "examples/baseline",
                                                   "tests/data/baseline/expected"}),
                         [](const testing::TestParamInfo<WorldCase>& world) {
                           return std::string(world.param.name);
                         });

// A run that stops keeps the rows taken up to the stop, those of the
// unfinished year included.
TEST(DataFileOfAStoppedRun, KeepsTheRowsUpToTheStop) {
  const std::string world = std::string(WORLDSIM_SOURCE_DIR) + "/tests/data/errors/overflow";
  const WorldRun run = runWorld(world, "--data");
  ASSERT_EQ(205, run.exitCode) << run.errors;
  const WorldRun plain = runWorld(world);
  EXPECT_EQ(plain.errors, run.errors);
  EXPECT_EQ(plain.console, run.console);
  for (const std::string& name : reportNames()) {
    EXPECT_EQ("", firstDifference(readWholeFile(plain.directory + "/" + name),
                                  readWholeFile(run.directory + "/" + name)))
        << name << " differs with --data";
  }
  const DataFile data = readDataFile(run.directory + "/data.csv");
  EXPECT_EQ("", data.problems);
  EXPECT_EQ(8, std::get<0>(data.values.rbegin()->first));
  // Year 8 stops in the price adjustment, after the foreign-investment
  // report and before the population report.
  EXPECT_TRUE(data.values.count({8, "poor2", "service.foreignShare"}));
  EXPECT_FALSE(data.values.count({8, "poor2", "population"}));
  EXPECT_TRUE(data.values.count({7, "poor2", "population"}));
}

// Every kind of stop, whether trapped or raised inside a routine, ends the
// same with --data as without, and leaves a data file of whole rows.
TEST(DataFileOfAStoppedRun, EndsEveryStopAsWithoutIt) {
  for (const char* name : {"divisionByZero", "invalidOperation", "explorationOverflow",
                           "abatementOverflow", "badNumber", "zeroInterest"}) {
    SCOPED_TRACE(name);
    const std::string world = std::string(WORLDSIM_SOURCE_DIR) + "/tests/data/errors/" + name;
    const WorldRun plain = runWorld(world);
    const WorldRun run = runWorld(world, "--data");
    ASSERT_NE(0, plain.exitCode);
    EXPECT_EQ(plain.exitCode, run.exitCode) << run.errors;
    EXPECT_EQ(plain.errors, run.errors);
    EXPECT_EQ(plain.console, run.console);
    const std::string text = readWholeFile(run.directory + "/data.csv");
    EXPECT_TRUE(text.empty() || text.back() == '\n');
    EXPECT_EQ("", readDataFile(run.directory + "/data.csv").problems);
  }
}

// A data file that cannot be written to its end (a file size limit
// below its size and above the reports') stops the run with 101 naming it
// and keeps a start of the whole run's rows, ending with a whole row.
TEST(DataFileOfAStoppedRun, AFailedWriteKeepsAStartOfTheRows) {
  const std::string world = std::string(WORLDSIM_SOURCE_DIR) + "/tests/data/reference";
  const WorldRun whole = runWorld(world, "--data");
  ASSERT_EQ(0, whole.exitCode) << whole.errors;
  const std::string complete = readWholeFile(whole.directory + "/data.csv");

  rlimit original{};
  ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &original));
  rlimit limited = original;
  limited.rlim_cur = 1000000;
  ASSERT_LT(limited.rlim_cur, complete.size());
  ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &limited));
  const WorldRun cut = runWorld(world, "--data");
  ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &original));

  EXPECT_EQ(101, cut.exitCode) << cut.errors;
  EXPECT_NE(std::string::npos, cut.errors.find("cannot write data.csv")) << cut.errors;
  const std::string kept = readWholeFile(cut.directory + "/data.csv");
  EXPECT_GT(kept.size(), complete.size() / 4);
  EXPECT_EQ('\n', kept.back());
  EXPECT_EQ(0, complete.compare(0, kept.size(), kept)) << "data.csv is not a start of the whole run's";
}

// With --out the two files go where the reports go; a data file that cannot
// be created stops the run before anything is emptied, as a report would.
TEST(DataFileOptions, FollowsOutAndStopsWhenItCannotBeCreated) {
  const std::string directory = makeScratchDirectory();
  const WorldRun run = runProgramIn(
      directory, "--in '" WORLDSIM_SOURCE_DIR "/tests/data/reference' --out results --data");
  ASSERT_EQ(0, run.exitCode) << run.errors;
  EXPECT_TRUE(std::filesystem::exists(directory + "/results/data.csv"));
  EXPECT_TRUE(std::filesystem::exists(directory + "/results/countries.csv"));
  EXPECT_FALSE(std::filesystem::exists(directory + "/data.csv"));

  std::filesystem::create_directory(directory + "/blocked");
  std::filesystem::create_directory(directory + "/blocked/data.csv");
  const std::string older = "a line of an older run\r\n";
  writeWholeFile(directory + "/blocked/gdp.txt", older);
  const WorldRun blocked = runProgramIn(
      directory, "--in '" WORLDSIM_SOURCE_DIR "/tests/data/reference' --out blocked --data");
  EXPECT_EQ(5, blocked.exitCode);
  EXPECT_NE(std::string::npos, blocked.errors.find("Runtime error 5"));
  EXPECT_NE(std::string::npos, blocked.errors.find("blocked/data.csv")) << blocked.errors;
  EXPECT_TRUE(std::filesystem::is_directory(directory + "/blocked/data.csv"));
  EXPECT_EQ(older, readWholeFile(directory + "/blocked/gdp.txt"));
}

// Names given in the input with commas or quotes stay one CSV field.
TEST(CountriesFile, QuotesNamesThatNeedIt) {
  const std::string directory = makeScratchDirectory();
  const std::string world = std::string(WORLDSIM_SOURCE_DIR) + "/tests/data/reference";
  std::string input = readWholeFile(world + "/input.txt");
  const size_t at = input.find("rich1");
  ASSERT_NE(std::string::npos, at);
  input.replace(at, 5, "a,b\"c");
  writeWholeFile(directory + "/input.txt", input);
  std::filesystem::copy_file(world + "/inpop.txt", directory + "/inpop.txt");
  const WorldRun run = runProgramIn(directory, "--data");
  ASSERT_EQ(0, run.exitCode) << run.errors;
  const std::string countries = readWholeFile(directory + "/countries.csv");
  EXPECT_NE(std::string::npos, countries.find("rich1,\"a,b\"\"c\",rich\n")) << countries;
}

}  // namespace
