/*
 * Checks how setConsumptionAndSavings splits a country's GDP between consumption and savings after
 * education. A helper builds a record of 100 people, and each ShareCase gives the share expected
 * for it, which is compared with the returned share and the amounts written into the record.
 * Separate tests cover the foreign investment share around year 10 and the stop without positive
 * GDP.
 */
#include <gtest/gtest.h>

#include "support/caseName.h"

#include <cmath>

#include "investment/consumptionAndSavings.h"
#include "model/runError.h"

namespace {

// A country of 100 people with `children` aged 0-14 (spread over those
// ages, and more aged 15 who do not count) and `elderly` aged 65+.
CountryRecord country(double gdpPerHead, double children, double elderly) {
  CountryRecord c;
  c.population = 100;
  for (int age = 0; age <= 14; ++age) c.cohort[age] = children / 15;
  c.cohort[15] = 7;
  c.pop65plus = elderly;
  c.realGdp = gdpPerHead * c.population;
  c.educationShare = 0.05;
  return c;
}

struct ShareCase {
  const char* what;
  double gdpPerHead, children, elderly;
  double share;
};

class ConsumptionShare : public testing::TestWithParam<ShareCase> {};

TEST_P(ConsumptionShare, SplitsGdp) {
  const ShareCase& t = GetParam();
  SCOPED_TRACE(t.what);
  int year = 3;
  CountryRecord c = country(t.gdpPerHead, t.children, t.elderly);
  const double share = setConsumptionAndSavings(year, c, 40);
  EXPECT_NEAR(share, t.share, 1e-14);
  EXPECT_NEAR(c.consumption, t.share * c.realGdp, 1e-9);
  // 0.95 is what the education share of 0.05 leaves; at a consumption share of 0.95 savings are 0.
  EXPECT_NEAR(c.savings, std::fmax(0, (0.95 - t.share) * c.realGdp), 1e-9);
  EXPECT_GE(c.savings, 0);
  EXPECT_EQ(c.fdiConsumptionShare, 0.5);
}

// The leader's income is 40. In the last case 0.34 + 0.7 x 0.6 + 2.1 x 0.3 = 1.39 is cut to 0.95.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConsumptionShare,
    testing::Values(
        ShareCase{"richer than the leader has no income term", 50, 20, 10,
                  0.34 + 0.7 * 0.2 + 0.1 * 2.1},
        ShareCase{"half the leader's income adds 0.071 ln 2", 20, 20, 10,
                  0.071 * std::log(2) + 0.34 + 0.7 * 0.2 + 0.1 * 2.1},
        ShareCase{"many children and elderly are cut to leave education", 50, 60, 30,
                  0.95}),
    NameFromWhat());

TEST(FdiConsumptionShare, IsHalfUpToYearNineAndTheShareFromYearTen) {
  CountryRecord c = country(20, 20, 10);
  int year = 9;
  setConsumptionAndSavings(year, c, 40);
  EXPECT_EQ(c.fdiConsumptionShare, 0.5);
  year = 10;
  const double share = setConsumptionAndSavings(year, c, 40);
  EXPECT_EQ(c.fdiConsumptionShare, share);
  // The share here is about 0.74, so the two years can be told apart.
  EXPECT_NE(share, 0.5);
}

TEST(ConsumptionShare, NoPositiveGdpStopsWithAnInvalidOperation) {
  for (double gdp : {0.0, -5.0}) {
    CountryRecord c = country(gdp, 20, 10);
    try {
      setConsumptionAndSavings(10, c, 40);
      ADD_FAILURE() << "no stop for GDP per head " << gdp;
    } catch (const RunError& error) {
      EXPECT_EQ(error.number, invalidFloatingOperation);
    }
  }
}

}  // namespace
