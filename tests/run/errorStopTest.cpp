// Runs that stop on a failure: each small world under tests/data/errors is
// the example world with a value or two changed so that the model's
// arithmetic or the input fails; the file failures are set up in the scratch
// directory. Every stop must give its exit code and "Runtime error N: ..." on
// standard error, and leave the report lines written before it in their
// files.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run/worldRun.h"

namespace fs = std::filesystem;

namespace {

const std::string exampleDirectory = WORLDSIM_SOURCE_DIR "/examples/baseline";
const std::string errorWorlds = WORLDSIM_SOURCE_DIR "/tests/data/errors/";

// What the scratch directory holds besides the copied inputs.
enum class Setup {
  inputsOnly,
  inputIsDirectory,  // input.txt is a directory, so it cannot be read
  gdpOnFullDevice,   // gdp.txt is a link to /dev/full, which no report follows
};

struct WrittenLines {
  const char* file;
  int lines;  // complete lines (ended by CR LF) at the stop
};

struct ErrorCase {
  const char* name;
  const char* world;  // directory under tests/data/errors; "" for the example world
  Setup setup;
  int exitCode;
  const char* detail;  // text the message must hold
  std::vector<WrittenLines> written;
  bool reportsEmpty = false;        // the stop came before the first year
  const char* lastConsoleLine = nullptr;
};

const ErrorCase errorCases[] = {
    // The five-year review of year 5 compares poor2's infant death rate of 0
    // with its input value 0; rich1 to poor1 have written their review lines.
    {"DivisionByZero", "divisionByZero", Setup::inputsOnly, 200,
     "division by zero in year 5, updateVitalRates, country poor2",
     {{"prices.txt", 1 + 5}, {"gdp.txt", 5}, {"pop_data.txt", 1 + 5}, {"poprates.txt", 6 * 3}}},
    // Industry so productive that the world prices run away; the price
    // adjustment at the end of year 8 overflows.
    {"Overflow", "overflow", Setup::inputsOnly, 205,
     "floating-point overflow in year 8, adjustWorldPrices",
     {{"prices.txt", 1 + 8}, {"sup_dmnd.txt", 1 + 8}, {"gdp.txt", 8}, {"pop_data.txt", 1 + 7}}},
    // poor2's population turns negative in year 1, so year 2 takes the
    // logarithm of a negative income per head.
    {"InvalidOperation", "invalidOperation", Setup::inputsOnly, 207,
     "logarithm of a number that is not positive in year 2, setConsumptionAndSavings, country poor2",
     {{"prices.txt", 1 + 2}, {"gdp.txt", 1}, {"pop_data.txt", 1 + 1}}},
    // The investment planner keeps repeated values for their next use; a
    // stop inside it must still come at the first faulty operation. A
    // resource labour elasticity above 1 makes the supply factors of the
    // exploration return overflow in rich1's first pass of year 7.
    {"PlannerExplorationOverflow", "explorationOverflow", Setup::inputsOnly, 205,
     "floating-point overflow in year 7, allocateInvestment, country rich1",
     {{"prices.txt", 1 + 7}, {"gdp.txt", 6}, {"investR.txt", 6}},
     false, "~~~##393633100921195200512.000000^^^         0$$$  7@@@@@@@@@@@@@@@"},
    // Larger industry and service elasticities and other starting prices
    // leave middle3 a hugely negative abatement trial amount in year 26, and
    // the abated share overflows.
    {"PlannerAbatementOverflow", "abatementOverflow", Setup::inputsOnly, 205,
     "floating-point overflow in year 26, allocateInvestment, country middle3",
     {{"prices.txt", 1 + 26}, {"gdp.txt", 25}, {"welfare.txt", 25}}},
    // A depreciation rate of 1e-12 gives the capital annuity a trillion
    // terms; with interest rates of 0 the run reaches the division by 0 of
    // the same year's returns at once instead of summing them for days.
    {"ZeroInterest", "zeroInterest", Setup::inputsOnly, 200,
     "division by zero in year 1, allocateInvestment, country rich1", {{"prices.txt", 1 + 1}}},
    {"MissingInput", "missingInput", Setup::inputsOnly, 2, "cannot open input.txt", {}, true},
    {"InputIsDirectory", "", Setup::inputIsDirectory, 5, "input.txt", {}, true},
    {"ReportIsALink", "", Setup::gdpOnFullDevice, 5, "cannot create gdp.txt: it is a symbolic link", {}},
    // A decimal comma in poor2's section: the start-up lines up to poor2's
    // name are on the console, no report has a line.
    {"BadNumber", "badNumber", Setup::inputsOnly, 106, "input.txt line 49: \"0,02\" is not a number",
     {}, true, "!!!&&!!!poor2     "},
};

std::string prepareDirectory(const ErrorCase& errorCase) {
  const std::string directory = makeScratchDirectory();
  const std::string world =
      *errorCase.world == '\0' ? exampleDirectory : errorWorlds + errorCase.world;
  for (const char* input : {"input.txt", "inpop.txt"}) {
    if (fs::exists(world + "/" + input)) fs::copy_file(world + "/" + input, directory + "/" + input);
  }
  if (errorCase.setup == Setup::inputIsDirectory) {
    fs::remove(directory + "/input.txt");
    fs::create_directory(directory + "/input.txt");
  } else if (errorCase.setup == Setup::gdpOnFullDevice) {
    fs::create_symlink("/dev/full", directory + "/gdp.txt");
  }
  return directory;
}

std::string lastLine(const std::string& text) {
  std::string body = text;
  while (!body.empty() && (body.back() == '\n' || body.back() == '\r')) body.pop_back();
  const size_t start = body.rfind('\n');
  return start == std::string::npos ? body : body.substr(start + 1);
}

class ErrorStop : public testing::TestWithParam<ErrorCase> {};

TEST_P(ErrorStop, StopsWithItsNumberAndKeepsWhatWasWritten) {
  const ErrorCase& errorCase = GetParam();
  const WorldRun run = runProgramIn(prepareDirectory(errorCase));

  EXPECT_EQ(run.exitCode, errorCase.exitCode) << run.errors;
  const std::string prefix = "Runtime error " + std::to_string(errorCase.exitCode) + ": ";
  EXPECT_EQ(run.errors.rfind(prefix, 0), 0u) << run.errors;
  EXPECT_NE(run.errors.find(errorCase.detail), std::string::npos) << run.errors;

  for (const WrittenLines& written : errorCase.written) {
    const std::string text = readWholeFile(run.directory + "/" + written.file);
    EXPECT_EQ(completeLines(text), written.lines) << written.file;
    EXPECT_TRUE(text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0)
        << written.file << " does not end with a whole line";
  }
  if (errorCase.reportsEmpty) {
    for (const std::string& name : reportNames()) {
      EXPECT_EQ("", readWholeFile(run.directory + "/" + name)) << name << " should exist and be empty";
    }
  }
  if (errorCase.lastConsoleLine != nullptr) {
    EXPECT_EQ(lastLine(run.console), errorCase.lastConsoleLine);
  }
  if (errorCase.setup == Setup::gdpOnFullDevice) {
    EXPECT_TRUE(fs::is_symlink(run.directory + "/gdp.txt")) << "gdp.txt was replaced";
  }
}

INSTANTIATE_TEST_SUITE_P(RealInput, ErrorStop, testing::ValuesIn(errorCases),
                         [](const testing::TestParamInfo<ErrorCase>& testInfo) {
                           return std::string(testInfo.param.name);
                         });

}  // namespace
