// worldsim-report csv: tidy files of every report, put in place only when
// complete.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>

#include "reportTool/csvExport.h"
#include "reportToolSupport.h"

namespace fs = std::filesystem;

namespace {

// Directory iteration has no fixed order, so the names are sorted before they are compared.
// Subdirectories are listed but not entered.
std::vector<std::string> entriesOf(const fs::path& directory) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Counts line ends, so a last line without one would be missed and the totals below would come out
// one short.
size_t countLines(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

TEST(CsvExport, WritesTidyFilesOfTheReferenceRun) {
  ScratchDirectory scratch;
  fs::path run = copyReferenceRun(scratch.path, "it's a run");
  // The export meets a directory that already exists, with a file it must leave alone and an old
  // export it must replace.
  fs::create_directory(run / "csv");
  writeFile(run / "csv" / "notes.txt", "the user's own file\n");
  writeFile(run / "csv" / "prices.csv", "from an earlier export\n");

  // The apostrophe and spaces in the run's name must come through as one argument.
  ToolResult result = runReportTool({"csv", run.string()});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(result.output.find("warning"), std::string::npos) << result.output;

  std::vector<std::string> expected = {"all.csv", "notes.txt"};
  for (const ReportLayout& layout : reportLayouts) {
    expected.push_back(reportStem(layout) + ".csv");
  }
  std::sort(expected.begin(), expected.end());
  // Comparing the whole listing also catches temporary files that were left behind.
  EXPECT_EQ(entriesOf(run / "csv"), expected);  // the user's file stays, nothing else is left
  EXPECT_EQ(readFile(run / "csv" / "notes.txt"), "the user's own file\n");

  std::string prices = readFile(run / "csv" / "prices.csv");
  // The inner find gives the end of the first line and the outer one the end of the second, so
  // this is the header and the first row.
  EXPECT_EQ(prices.substr(0, prices.find('\n', prices.find('\n') + 1) + 1),
            "year,country,variable,value,status\n1,rich1,wageRate,60.89,complete\n");
  // One header plus 28 rows for each of 102 years: 2857 lines.
  EXPECT_EQ(countLines(prices), 1 + 102u * 28u);
  // The leading line break ties the match to the start of a row, so that year 1 is not found
  // inside 11 or 101.
  std::string stocks = readFile(run / "csv" / "stocks.csv");
  EXPECT_NE(stocks.find("\n1,rich1,humanCapital,3.72,complete\n1,rich1,resourceReserve,2000000.00,complete\n"),
            std::string::npos);
  std::string welfare = readFile(run / "csv" / "welfare.csv");
  EXPECT_NE(welfare.find("\n1,world,worldPollution,17246.80,complete\n1,rich1,pollution,2978.37,complete\n"),
            std::string::npos);
  std::string all = readFile(run / "csv" / "all.csv");
  EXPECT_EQ(all.substr(0, all.find('\n')), "report,year,country,variable,value,status");
  EXPECT_EQ(countLines(all), 1 + 32906u);
  EXPECT_NE(all.find("\nFDI,1,poor1,service.capitalAtYearEnd,96.68,complete\n"), std::string::npos);
  EXPECT_NE(all.find("\nmigrants,5,middle1,emigrationTo.rich1,4.47,complete\n"), std::string::npos);
}

// A run of the reference world with --data: the CSV files take every value
// at full precision from data.csv; a data.csv that disagrees with the
// reports is named and left unused.
TEST(CsvExport, TakesFullPrecisionFromDataCsv) {
  ScratchDirectory scratch;
  fs::path run = scratch.path / "run";
  // The command goes through a shell, so the paths are put in single quotes.
  std::string command = std::string("'") + WORLDSIM_BINARY + "' --data --in '" WORLDSIM_SOURCE_DIR
                        "/tests/data/reference' --out '" + run.string() + "' > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::string data = readFile(run / "data.csv");
  size_t at = data.find("\n1,rich1,unemploymentRate,");
  ASSERT_NE(at, std::string::npos);
  // The match begins at the line break before the row, so the row starts one character later and
  // ends before its own line break.
  std::string row = data.substr(at + 1, data.find('\n', at + 1) - at - 1);

  ToolResult result = runReportTool({"csv", run.string()});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_NE(result.output.find("(full precision from data.csv)"), std::string::npos) << result.output;
  std::string prices = readFile(run / "csv" / "prices.csv");
  // A row of prices.csv is the data.csv row with the status appended.
  EXPECT_NE(prices.find("\n" + row + ",complete\n"), std::string::npos) << row;
  EXPECT_GT(row.size(), std::string("1,rich1,unemploymentRate,0.05").size()) << "not more digits than the report";
  EXPECT_EQ(countLines(readFile(run / "csv" / "all.csv")), 1 + 32906u);

  // One value changed: data.csv is from another run.
  std::string changed = data;
  // The position found in data still holds, as changed is an unaltered copy up to here.
  changed.replace(at + 1, row.size(), "1,rich1,unemploymentRate,0.5");
  writeFile(run / "data.csv", changed);
  result = runReportTool({"csv", run.string()});
  // A data.csv that disagrees is no failure: the export succeeds with the values of the reports.
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_NE(result.output.find("data.csv does not match the reports (its unemploymentRate of rich1 in year 1 is 0.5"),
            std::string::npos)
      << result.output;
  // The full-precision row of the first export must be gone, which also shows that the file was
  // written anew.
  EXPECT_EQ(readFile(run / "csv" / "prices.csv").find("\n" + row + ","), std::string::npos);
}

TEST(CsvExport, DamagedReportLeavesNoCsvBehind) {
  ScratchDirectory scratch;
  fs::path run = copyReferenceRun(scratch.path, "damaged run");
  std::string prices = readFile(run / "prices.txt");
  prices[prices.find("\r\n", prices.find("\r\n") + 2) + 2 + 24] = '#';  // line 3, column 25
  writeFile(run / "prices.txt", prices);
  // Listed after the damage, so any difference later comes from the tool.
  std::vector<std::string> before = entriesOf(run);

  ToolResult result = runReportTool({"csv", run.string()});
  EXPECT_NE(result.exitCode, 0);
  EXPECT_NE(result.output.find((run / "prices.txt").string() + ":3:25: "), std::string::npos) << result.output;
  EXPECT_EQ(entriesOf(run), before);
}

TEST(CsvExport, MissingReportIsAnError) {
  ScratchDirectory scratch;
  fs::path run = copyReferenceRun(scratch.path, "run");
  fs::remove(run / "welfare.txt");
  // Calls the functions directly, without the tool; the exception may come from reading the run or
  // from exporting it.
  EXPECT_THROW(exportRunCsv(readRun(run)), ReportFileError);
  EXPECT_FALSE(fs::exists(run / "csv"));
}

TEST(ReportTool, UsageErrorsVersionAndHelp) {
  // Exit code 2 stands for a wrong command line, apart from the 1 of a command that fails.
  EXPECT_EQ(runReportTool({}).exitCode, 2);
  EXPECT_EQ(runReportTool({"csv"}).exitCode, 2);
  EXPECT_EQ(runReportTool({"csv", "a", "b"}).exitCode, 2);
  ToolResult misspelt = runReportTool({"chart", "a"});
  EXPECT_EQ(misspelt.exitCode, 2);
  EXPECT_NE(misspelt.output.find("'chart' is not a command: csv, plot or summary"), std::string::npos)
      << misspelt.output;
  ToolResult version = runReportTool({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_TRUE(version.output.starts_with("worldsim-report ")) << version.output;
  for (const char* help : {"-h", "--help"}) {
    ToolResult result = runReportTool({help});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_NE(result.output.find("worldsim-report summary RUN_DIR"), std::string::npos) << result.output;
  }
}

TEST(ReportTool, HelpAndVersionFailOnAFullOutput) {
  for (const char* option : {"--help", "--version"}) {
    // Writing to /dev/full fails as on a full disk. Buffered output may meet that error only when
    // it is flushed, so the tool has to check its output at the end to return 1.
    const std::string command =
        std::string("'" WORLDSIM_REPORT_BINARY "' ") + option + " > /dev/full 2> /dev/null";
    const int status = std::system(command.c_str());
    // std::system returns a wait status, not the exit code. WIFEXITED rules out an end by a signal
    // before the code is read.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << option;
  }
}

TEST(ReportTool, SummaryOfTheReferenceRun) {
  ScratchDirectory scratch;
  fs::path run = copyReferenceRun(scratch.path, "run");
  ToolResult result = runReportTool({"summary", run.string()});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_TRUE(result.output.starts_with("Years run: 1 to 102 (complete)\n")) << result.output;
  std::string gdp = readFile(run / "gdp.txt");
  std::string population = readFile(run / "pop_data.txt");
  // rich1's GDP per head and population of year 1 are the first fields of
  // their reports.
  std::string gdp1 = gdp.substr(1, 8);
  // The first line is skipped; the first field of the second is 8 characters wide, padding
  // included.
  std::string population1 = population.substr(population.find("\r\n") + 2, 8);
  // Drops the padding on the left, since the summary may align its columns differently.
  auto trim = [](std::string text) { return text.substr(text.find_first_not_of(' ')); };
  std::string rich1 = result.output.substr(result.output.find("\nrich1"));
  // The spaces around the number keep it from matching part of a longer one.
  EXPECT_NE(rich1.find(" " + trim(gdp1) + " "), std::string::npos) << rich1;
  EXPECT_NE(rich1.find(" " + trim(population1) + " "), std::string::npos) << rich1;
}

}  // namespace
