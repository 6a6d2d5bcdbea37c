// The in-memory collector: a run with it alone writes nothing and keeps, to
// the last bit, the values the data file of the same world holds.

#include "data/variableCollector.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>

#include "model/worldTexts.h"
#include "run/runWorld.h"
#include "run/worldRun.h"

namespace fs = std::filesystem;

namespace {

// Checks the collector against the data file by running the example world twice: once with the
// collector as observer, once with --data, whose data.csv is read back. Both sides become maps
// from year, country and variable to the 64 bits of the value, so rows may come in any order but
// no value may differ even in its last bit. The second test reads no data file: it asks a
// collector restricted by name for single values and for its row total.
const std::string exampleDirectory = WORLDSIM_SOURCE_DIR "/examples/baseline";

// Runs the example world in this process with `collector` as its only
// observer (the reports made and dropped, no console), in the working
// directory `directory`.
void collectExampleIn(const std::string& directory, VariableCollector& collector) {
  WorldTexts world;
  world.input = readWholeFile(exampleDirectory + "/input.txt");
  world.inpop = readWholeFile(exampleDirectory + "/inpop.txt");
  const fs::path before = fs::current_path();
  fs::current_path(directory);
  RunObserver* const observers[] = {&collector};
  const RunOutcome outcome = runWorld(world, RunOutput{}, observers);
  // The working directory belongs to the whole process, and a failing ASSERT_TRUE returns at once,
  // so the old directory is restored before the outcome is checked.
  fs::current_path(before);
  ASSERT_TRUE(outcome.completed()) << stopLine(*outcome.stop);
}

using Key = std::tuple<int, std::string, std::string>;  // year, country, variable

std::map<Key, std::uint64_t> dataFileBits(const std::string& path) {
  std::map<Key, std::uint64_t> rows;
  std::istringstream lines(readWholeFile(path));
  std::string line;
  std::getline(lines, line);  // the header
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string yearText, country, variable, value;
    std::getline(fields, yearText, ',');
    std::getline(fields, country, ',');
    std::getline(fields, variable, ',');
    std::getline(fields, value);
    double number = 0;
    // from_chars rounds to the nearest double whatever the locale, so a value written with enough
    // digits comes back bit for bit; text that is no number leaves 0.
    std::from_chars(value.data(), value.data() + value.size(), number);
    // Bits tell 0.0 from -0.0 and let a NaN match the same NaN, which == on doubles would not.
    rows[{std::stoi(yearText), country, variable}] = std::bit_cast<std::uint64_t>(number);
  }
  return rows;
}

TEST(VariableCollector, AloneWritesNoFileAndKeepsTheDataFilesValues) {
  const std::string quiet = makeScratchDirectory();
  VariableCollector collector;
  collectExampleIn(quiet, collector);
  EXPECT_TRUE(fs::is_empty(quiet)) << "the run wrote into its working directory";

  const WorldRun program = runWorld(exampleDirectory, "--data");
  ASSERT_EQ(program.exitCode, 0) << program.errors;
  const std::map<Key, std::uint64_t> expected = dataFileBits(program.directory + "/data.csv");

  std::map<Key, std::uint64_t> collected;
  for (const VariableCollector::Row& row : collector.rows()) {
    collected[{row.year, std::string(countryId(row.country)), std::string(row.variable->name)}] =
        std::bit_cast<std::uint64_t>(row.value);
  }
  // The loop below walks only the expected rows, so a surplus row in the collector shows up here
  // alone.
  EXPECT_EQ(collected.size(), expected.size());
  int differences = 0;
  for (const auto& [key, bits] : expected) {
    const auto found = collected.find(key);
    if (found == collected.end() || found->second != bits) {
      // Five differences are spelled out and the rest only counted, so the output stays readable
      // when a whole run differs.
      if (++differences <= 5) {
        ADD_FAILURE() << "year " << std::get<0>(key) << ", " << std::get<1>(key) << ", "
                      << std::get<2>(key) << (found == collected.end() ? ": missing" : ": other bits");
      }
    }
  }
  EXPECT_EQ(differences, 0);
}

TEST(VariableCollector, KeepsOnlyTheNamedVariablesWhereTheyHaveRows) {
  const std::string_view names[] = {"gdpPerHead", "servicePrice"};
  VariableCollector collector(names);
  collectExampleIn(makeScratchDirectory(), collector);

  EXPECT_TRUE(collector.value("gdpPerHead", 1, 1).has_value());
  EXPECT_TRUE(collector.value("gdpPerHead", 7, finalYear).has_value());
  EXPECT_TRUE(collector.value("servicePrice", 0, 50).has_value());
  EXPECT_FALSE(collector.value("servicePrice", 3, 50).has_value()) << "a world variable";
  EXPECT_FALSE(collector.value("gdpPerHead", 0, 50).has_value()) << "a country variable";
  EXPECT_FALSE(collector.value("gdpPerHead", 1, finalYear + 1).has_value());
  EXPECT_FALSE(collector.value("population", 1, 1).has_value()) << "not named";
  // Each year gives gdpPerHead 7 rows, for countries 1 to 7, and servicePrice one row under
  // country 0: 8 rows a year.
  EXPECT_EQ(collector.rows().size(), 7u * finalYear + finalYear);

  const std::string_view unknown[] = {"gdpPerHead", "noSuchThing"};
  // One unknown name is enough to throw, although the other one is valid.
  EXPECT_THROW(VariableCollector{unknown}, std::invalid_argument);
}

}  // namespace
