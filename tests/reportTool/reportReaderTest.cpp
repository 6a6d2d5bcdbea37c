// The reader gives back every value exactly as the writers wrote it, also
// where fields touch or overflow, and names file, line and column of a
// report that does not match its layout.
#include <gtest/gtest.h>

#include <cstdlib>

#include "reportTool/reportReader.h"
#include "reportToolSupport.h"
#include "support/formattedReal.h"

namespace {

// Values that fill, overflow or just fit the fields of every width, with
// signs and rounding.
constexpr double awkwardValues[] = {0.0,        1.0,         -0.004,     12345.67,    123456.789, -98765.4321,
                                    99999.995,  0.125,       3.14159,    1e12,        -1234567.891, 7.5,
                                    9999999.99, 10000000.0,  -0.5,       42.0,        0.0049,     655.35};

// The layout under test is the parameter, so a layout added to reportLayouts is covered without
// writing another test.
class EveryLayout : public testing::TestWithParam<ReportLayout> {};

TEST_P(EveryLayout, ReadsBackEveryValueAsWritten) {
  const ReportLayout& layout = GetParam();
  size_t next = 0;
  // renderReport asks for numbers in the order it writes them, so the 18 awkward values cycle
  // through the fields: the 19th number asked for is 0.0 again.
  RenderedReport written = renderReport(layout, 7, [&](const FieldLayout&, int, int) {
    return awkwardValues[next++ % std::size(awkwardValues)];
  });
  ReportValues read = readReportText(layout, written.text, "report.txt");
  // The loop indexes both lists with the same i, so a difference in length has to end the test
  // here.
  ASSERT_EQ(read.values.size(), written.values.size());
  for (size_t i = 0; i < read.values.size(); ++i) {
    const ReportValue& got = read.values[i];
    const WrittenValue& want = written.values[i];
    SCOPED_TRACE(std::string(layout.fileName) + " value " + std::to_string(i) + " " + want.variable);
    EXPECT_EQ(got.year, want.year);
    EXPECT_EQ(got.country, want.country);
    EXPECT_EQ(got.variable, want.variable);
    EXPECT_EQ(got.text, want.text);
    // The number must match the written text, not the awkward value it came from, because
    // formatting rounds: 3.14159 written with two decimals can only come back as 3.14.
    EXPECT_EQ(got.value, std::strtod(want.text.c_str(), nullptr));
  }
}

INSTANTIATE_TEST_SUITE_P(Reports, EveryLayout, testing::ValuesIn(reportLayouts),
                         [](const testing::TestParamInfo<ReportLayout>& param) {
                           // GoogleTest allows only letters, digits and underscores in a test
                           // name, so the name stops before the dot: gdp.txt becomes gdp.
                           std::string name(param.param.fileName);
                           return name.substr(0, name.find('.'));
                         });

TEST(ReportReader, SplitsTouchingAndOverflowingFields) {
  // A year-7 line of gdp.txt: the year touches the first field, a value of
  // five digits fills its field of 8 and one of six digits overflows it.
  std::string line = "7" + formatReal(57.07, 8, 2) + formatReal(10680.43, 8, 2) + formatReal(123456.78, 8, 2) +
                     formatReal(-0.001, 8, 2) + formatReal(5.5, 8, 2);
  // The five fields above belong to country 1. Countries 2 to 7 add five each, which makes 35
  // values a line.
  for (int c = 2; c <= 7; ++c) {
    for (int f = 0; f < 5; ++f) {
      line += formatReal(1, 8, 2);
    }
  }
  std::string text;
  for (int year = 1; year <= 7; ++year) {
    // Each year has one digit, so swapping the first character turns the year-7 line into that of
    // another year without moving a field.
    text += year == 7 ? line : std::to_string(year) + line.substr(1);
    text += "\r\n";
  }
  ReportValues read = readReportText(gdpReportLayout, text, "gdp.txt");
  ASSERT_EQ(read.values.size(), 7u * 35u);
  // Six years of 35 values come first, so year 7 starts at index 210.
  const ReportValue* year7 = &read.values[6 * 35];
  EXPECT_EQ(year7[0].text, "57.07");
  EXPECT_EQ(year7[1].text, "10680.43");
  // This text has nine characters in a field of 8, so cutting the line by width alone would split
  // it wrongly; the two decimals mark where it ends.
  EXPECT_EQ(year7[2].text, "123456.78");
  EXPECT_EQ(year7[2].variable, "industry.output");
  // Rounding leaves no digits of -0.001 but keeps its sign, and the reader must keep it too.
  EXPECT_EQ(year7[3].text, "-0.00");
  EXPECT_EQ(year7[4].text, "5.50");
  // Index 5 is the first value after the five of country 1.
  EXPECT_EQ(year7[5].country, 2);
}

// Every reference report comes back as its exact bytes when its values are
// written again by their layout.
TEST(ReportReader, ReferenceReportsRoundTrip) {
  size_t total = 0;
  for (const ReportLayout& layout : reportLayouts) {
    SCOPED_TRACE(layout.fileName);
    std::string original = readFile(referenceReports() / layout.fileName);
    ReportValues read = readReportText(layout, original, std::string(layout.fileName));
    total += read.values.size();
    int lastYear = read.values.back().year;
    // Counts both ends: a first year of 5, a step of 5 and a last year of 100 give 95 / 5 + 1 = 20
    // periods. The year comes from the last value, so a report without values cannot be used here.
    int periods = (lastYear - layout.firstYear) / layout.yearStep + 1;
    size_t next = 0;
    RenderedReport again = renderReport(layout, periods, [&](const FieldLayout& field, int year, int country) {
      // The values are handed back in reading order. at() throws if the writer asks for more than
      // were read, and the check of next after rendering catches the opposite case, values left
      // over.
      const ReportValue& value = read.values.at(next++);
      EXPECT_EQ(value.variable, field.variable);
      EXPECT_EQ(value.year, year);
      EXPECT_EQ(value.country, country);
      return value.value;
    });
    EXPECT_EQ(next, read.values.size());
    // Comparing inside EXPECT_TRUE keeps two whole reports out of the failure message.
    EXPECT_TRUE(again.text == original) << "the values do not reproduce the file";
  }
  // 102 years of the yearly tables, 20 reviews, 98 migration years.
  EXPECT_EQ(total, 32906u);
}

TEST(ReportReader, ReferenceValuesWhereFieldsTouch) {
  ReportValues stocks = readReportFile(stocksReportLayout, referenceReports() / "stocks.txt");
  EXPECT_EQ(stocks.values[3].variable, "service.humanCapital");
  EXPECT_EQ(stocks.values[3].text, "3.72");
  EXPECT_EQ(stocks.values[4].variable, "resourceReserve");
  // Ten characters with no room for a blank, so this value directly follows the 3.72 before it.
  EXPECT_EQ(stocks.values[4].text, "2000000.00");
  EXPECT_EQ(stocks.values[4].value, 2000000.0);

  ReportValues welfare = readReportFile(welfareReportLayout, referenceReports() / "welfare.txt");
  EXPECT_EQ(welfare.values[0].country, 0);
  EXPECT_EQ(welfare.values[0].text, "17246.80");
  EXPECT_EQ(welfare.values.size(), 102u * (1 + 7 * 6));  // the world total once a line

  ReportValues migrants = readReportFile(migrationReportLayout, referenceReports() / "migrants.txt");
  EXPECT_EQ(migrants.values[0].year, 5);
  EXPECT_EQ(migrants.values[0].country, 3);
  EXPECT_EQ(migrants.values[0].variable, "unflooredEmigrationRate");
  EXPECT_EQ(migrants.values[1].variable, "relativeWage");
  EXPECT_EQ(migrants.values[1].text, "1.72");
}

// A text of no bytes is a valid report with nothing in it, not a format error.
TEST(ReportReader, EmptyReportHasNoValues) {
  EXPECT_TRUE(readReportText(pricesReportLayout, "", "prices.txt").values.empty());
}

// Replaces line `number` (from 1) of a report text, its line end kept.
std::string withLine(std::string text, int number, const std::function<void(std::string&)>& edit) {
  size_t start = 0;
  for (int i = 1; i < number; ++i) {
    // Steps over both characters of the line end. The text must have at least `number` lines, each
    // ended by "\r\n", since a failed search is not handled.
    start = text.find("\r\n", start) + 2;
  }
  size_t end = text.find("\r\n", start);
  std::string line = text.substr(start, end - start);
  // The edit sees the line without its end and may change its length, as the rest of the text
  // moves along.
  edit(line);
  return text.replace(start, end - start, line);
}

// One way to spoil a reference report and the error it must cause. `damage` maps the whole text to
// the spoiled one, `line` and `column` count from 1, and `message` need only occur somewhere in
// the error text.
struct Damage {
  const char* what;
  const ReportLayout* layout;
  std::function<std::string(std::string)> damage;
  int line;
  int column;
  const char* message;
};

TEST(ReportReader, DamagedReportsNameFileLineAndColumn) {
  const Damage cases[] = {
      {"stray character in the padding", &pricesReportLayout,
       [](std::string t) { return withLine(t, 3, [](std::string& l) { l[2] = 'x'; }); }, 3, 3, "found 'x'"},
      {"a blank too many", &pricesReportLayout,
       [](std::string t) { return withLine(t, 3, [](std::string& l) { l.insert(0, " "); }); }, 3, 1,
       "needs 5 blanks"},
      {"separator missing", &pricesReportLayout,
       [](std::string t) { return withLine(t, 3, [](std::string& l) { l.erase(38, 2); }); }, 3, 39, "\"**\""},
      {"wrong year", &gdpReportLayout,
       [](std::string t) { return withLine(t, 7, [](std::string& l) { l[0] = '8'; }); }, 7, 1, "the year 7"},
      {"truncated line", &stocksReportLayout,
       [](std::string t) { return withLine(t, 2, [](std::string& l) { l.pop_back(); }); }, 2, 420,
       "decimal of service.technology of poor2"},
      {"field missing", &stocksReportLayout,
       [](std::string t) { return withLine(t, 2, [](std::string& l) { l.resize(l.size() - 10); }); }, 2, 411,
       "the line ends"},
      {"extra text", &middleInvestmentReportLayout,
       [](std::string t) { return withLine(t, 4, [](std::string& l) { l += "x"; }); }, 4, 265,
       "after the last field"},
      {"world total differs between blocks", &welfareReportLayout,
       [](std::string t) { return withLine(t, 1, [](std::string& l) { l[79] = '1'; }); }, 1, 71,
       "worldPollution of rich2"},
      {"header changed", &marketReportLayout,
       [](std::string t) { return withLine(t, 1, [](std::string& l) { l[23] = 'S'; }); }, 1, 24, "header"},
      {"review year wrong", &vitalRatesReportLayout,
       [](std::string t) { return withLine(t, 2, [](std::string& l) { l = "6"; }); }, 2, 1, "the year 5"},
      {"empty line missing", &migrationReportLayout,
       [](std::string t) { return t.erase(t.find("\r\n\r\n6\r\n") + 2, 2); }, 16, 1, "after the last field"},
      {"ends inside a year", &migrationReportLayout,
       [](std::string t) { return t.substr(0, t.find("\r\n%*#    0.08    3.01") + 2); }, 10, 1,
       "ends inside the lines of year 5"},
      {"last line end missing", &fdiReportLayout,
       [](std::string t) { return t.substr(0, t.size() - 2); }, 102, 175, "no line end"},
      {"line feed only", &richInvestmentReportLayout,
       [](std::string t) { return t.erase(t.find("\r\n"), 1); }, 1, 177, "without a carriage return"},
  };
  for (const Damage& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = c.damage(readFile(referenceReports() / c.layout->fileName));
    try {
      readReportText(*c.layout, text, "run/" + std::string(c.layout->fileName));
      // Reached only when the reader throws nothing. The failure is not fatal, so the remaining
      // cases still run.
      ADD_FAILURE() << "accepted";
    } catch (const ReportFormatError& error) {
      EXPECT_EQ(error.file, "run/" + std::string(c.layout->fileName));
      EXPECT_EQ(error.line, c.line);
      EXPECT_EQ(error.column, c.column);
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
      std::string position = error.file + ":" + std::to_string(c.line) + ":" + std::to_string(c.column) + ": ";
      // rfind with start 0 can match only at the beginning, so this checks that the message starts
      // with the position, such as "run/gdp.txt:7:1: ".
      EXPECT_EQ(std::string(error.what()).rfind(position, 0), 0u) << error.what();
    }
  }
}

}  // namespace
