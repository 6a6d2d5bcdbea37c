/*
 * These tests pin the exact text of the yearly report writers: column widths, rounding to two
 * decimals, separators and the CR LF line ends. Each test fills plain records, calls one writer
 * twice on the same scratch report and compares everything written with a literal. The market,
 * prices and population tests pass year 1 and then year 2, so a header that is missing or repeated
 * changes the result.
 */
#include "reports/yearlyTables.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/scratchReport.h"

namespace {

class YearlyTables : public testing::Test {
 protected:
    // Everything written so far.
  std::string written() { return scratch.text(); }
  // Seven countries that differ in their first digit.
  static Countries sampleCountries() {
    // Countries are indexed from 1, so the factor i gives each country its own leading digit and a
    // swapped or skipped country shows up in the text.
    Countries countries;
    for (int i = 1; i <= countryCount; ++i) {
      CountryRecord& c = countries[i];
      c.realGdp = 620.013 * i;
      c.population = 10;
      c.service.output = 1000 * i + 0.194;
      c.industry.output = 11.5;
      c.resourceOutput = 0.004;
      // The two resource inputs are reported as one sum: 1.25 + 2.125 = 3.375, printed as 3.38 at
      // the end of each GDP block.
      c.service.resourceInput = 1.25;
      c.industry.resourceInput = 2.125;
      c.wageRate = 10 * i + 0.891;
      c.rentRate = 2.246;
      c.capitalCost = 13.324;
      c.unemploymentRate = 0.0549;
      c.pop0to5 = 22.8;
      c.pop6to17 = 49.82;
      c.pop18to64 = 202.49;
      // A tiny negative value keeps its sign when rounded, so the population report shows -0.00.
      c.pop65plus = -0.001;
    }
    countries[3].population = 12345.678;  // fills its field of 8 completely
    countries[4].population = 123456.7;   // overflows it
    return countries;
  }
  // Must stay declared before file: members are initialized in declaration order, and file refers
  // into scratch.
  ScratchReport scratch;
  ReportFile& file = scratch.file;
};

TEST_F(YearlyTables, MarketReportHasHeaderInYearOneAndPricesBeforeQuantities) {
  int year = 1;
  writeMarketReport(year, file,
                    {.resourceSupply = 6297.432, .resourceDemand = 6297.427,
                     .serviceSupply = 50379.231, .serviceDemand = 50379.358,
                     .industrySupply = 50379.494, .industryDemand = 50379.361},
                    {.servicePrice = 1.006, .industryPrice = 1.021, .resourcePrice = 0.994});
  year = 2;
  // Six different digits reveal any mixed-up column: the expected row is 7 1 2, 9 3 4, 8 5 6, each
  // price followed by its supply and demand.
  writeMarketReport(year, file, {1, 2, 3, 4, 5, 6},
                    {.servicePrice = 9, .industryPrice = 8, .resourcePrice = 7});
  EXPECT_EQ(written(),
            "      resource price   supply  demand    service price      supply  demand    "
            "industry price  supply   demand\r\n"
            "      0.99   6297.43   6297.43    1.01  50379.23  50379.36    1.02  50379.49  50379.36\r\n"
            "      7.00      1.00      2.00    9.00      3.00      4.00    8.00      5.00      6.00\r\n");
}

TEST_F(YearlyTables, GdpReportStartsWithTheBareYear) {
  Countries countries = sampleCountries();
  int year = 7;
  writeGdpReport(year, file, countries);
  year = 100;
  countries[1].realGdp = 0;
  writeGdpReport(year, file, countries);
  std::string text = written();
  const std::string tail = "   11.50    0.00    3.38";
  // The first column of a block is GDP per head: 620.013 / 10 gives 62.00 for country 1, while
  // country 3 has 1860.039 / 12345.678, which gives 0.15.
  std::string year7 = "7   62.00 1000.19" + tail + "  124.00 2000.19" + tail + "    0.15 3000.19" +
                      tail + "    0.02 4000.19" + tail + "  310.01 5000.19" + tail + "  372.01 6000.19" +
                      tail + "  434.01 7000.19" + tail + "\r\n";
  EXPECT_EQ(text.substr(0, year7.size()), year7);
  EXPECT_EQ(text.substr(year7.size(), 12), "100    0.00 ");
  EXPECT_EQ(text.size(), 2 * year7.size() + 2);  // "100" is two characters longer than "7"
}

TEST_F(YearlyTables, StocksEntryIsOneBlockWithoutLineEnd) {
  CountryRecord country;
  country.service.capital = 1484.734;
  country.industry.capital = 1135.551;
  country.resourceCapital = 139.29;
  country.service.humanCapital = 3.7249;
  country.resourceReserve = 2000000;
  country.service.technology = 1;
  writeStocksEntry(file, country);
  writeStocksEntry(file, country);
  // Each field is 10 wide. 2000000.00 fills its field, so it touches the 3.72 before it.
  const std::string block = "   1484.73   1135.55    139.29      3.722000000.00      1.00";
  EXPECT_EQ(written(), block + block);
}

TEST_F(YearlyTables, PricesReportMarksBetweenBlocksOnly) {
  Countries countries = sampleCountries();
  int year = 1;
  writePricesReport(year, file, countries);
  year = 2;
  writePricesReport(year, file, countries);
  std::string line;
  for (int i = 1; i <= 7; ++i) {
    line += "     " + std::to_string(i) + "0.89      2.25     13.32    0.05";
    // Seven blocks take six marks; the last is followed by the line end instead.
    if (i < 7) line += "**";
  }
  line += "\r\n";
  EXPECT_EQ(written(), "wage rate    rent rate    cost to create capital    unemployment\r\n" + line + line);
}

TEST_F(YearlyTables, PopulationReportHeaderNamesThreeBlocks) {
  Countries countries = sampleCountries();
  int year = 1;
  writePopulationReport(year, file, countries);
  year = 2;
  writePopulationReport(year, file, countries);
  const std::string groups = "   22.80   49.82  202.49   -0.00";
  // 123456.70 needs nine characters in a field of 8, so it is written whole and shifts the rest of
  // the line by one.
  std::string line = "   10.00" + groups + "   10.00" + groups + "12345.68" + groups + "123456.70" +
                     groups + "   10.00" + groups + "   10.00" + groups + "   10.00" + groups + "\r\n";
  EXPECT_EQ(written(),
            "total pop   0-5     6-18   18-65    65+   total pop  0-5    6-18   18-65    65+"
            "   total pop  0-5    6-18   18-65    65+\r\n" +
                line + line);
}

}  // namespace
