#include "markets/humanCapital.h"

#include <gtest/gtest.h>

#include "markets/skillForEducation.h"

namespace {

// Benchmarks poor 1, middle 2, rich 4 with levels poor 1, middle 2, rich 5.
double skill(double spending) {
  RecentPowers<1> richRoot;
  return skillForEducation({.poorEducationBenchmark = 1, .middleEducationBenchmark = 2, .richEducationBenchmark = 4},
                           {.richStartHumanCapital = 5, .middleStartHumanCapital = 2, .poorStartHumanCapital = 1},
                           spending, richRoot);
}

TEST(SkillForEducation, HitsEachBenchmarkLevelAndIsContinuous) {
  EXPECT_DOUBLE_EQ(skill(1), 1);
  EXPECT_DOUBLE_EQ(skill(2), 2);
  EXPECT_DOUBLE_EQ(skill(4), 5);
  EXPECT_DOUBLE_EQ(skill(8), 10);
  EXPECT_DOUBLE_EQ(skill(0.25), 0.5);   // square-root rise to the poor level
  EXPECT_DOUBLE_EQ(skill(1.5), 1.5);    // poor to middle line
  EXPECT_DOUBLE_EQ(skill(3), 3.5);      // middle to rich line
  EXPECT_DOUBLE_EQ(skill(6), 7.5);      // proportional up to twice the rich benchmark
  EXPECT_DOUBLE_EQ(skill(32), 20);      // then square-root growth: 10 x (32 / 8)^0.5
  for (double joint : {1.0, 2.0, 4.0, 8.0}) {
    SCOPED_TRACE(joint);
    EXPECT_NEAR(skill(joint * (1 - 1e-12)), skill(joint), 1e-10);
    EXPECT_NEAR(skill(joint * (1 + 1e-12)), skill(joint), 1e-10);
  }
}

TEST(SkillForEducation, LastApplyingPieceWinsWhenThePoorOutspendTheMiddle) {
  // Poor benchmark 3 above the middle 2: at 2.5 both the square-root piece
  // and the middle-to-rich line apply; the line is taken.
  RecentPowers<1> richRoot;
  EXPECT_DOUBLE_EQ(skillForEducation({.poorEducationBenchmark = 3, .middleEducationBenchmark = 2, .richEducationBenchmark = 4},
                                     {.richStartHumanCapital = 5, .middleStartHumanCapital = 2, .poorStartHumanCapital = 1}, 2.5, richRoot),
                   2.75);
}

// School-age 10, working-age 100 of whom 10 are 64 and leave, 10 entrants
// aged 17; human capital 2; real GDP 100 of which 5 % goes to schools.
// Benchmarks poor 0.1, middle 0.25, rich 0.5 and levels rich 4, middle 3,
// poor 1.
constexpr EducationBenchmarks sampleBenchmarks{
    .poorEducationBenchmark = 0.1, .middleEducationBenchmark = 0.25, .richEducationBenchmark = 0.5};
constexpr StartHumanCapitals sampleLevels{
    .richStartHumanCapital = 4, .middleStartHumanCapital = 3, .poorStartHumanCapital = 1};

CountryRecord schoolingCountry() {
  CountryRecord country;
  country.realGdp = 100;
  country.population = 200;
  country.educationShare = 0.05;
  country.educationInvestment = 1;
  country.pop6to17 = 10;
  country.pop18to64 = 100;
  country.cohort[64] = 10;
  country.cohort[17] = 10;
  country.service.humanCapital = 2;
  country.industry.humanCapital = 2;
  country.resourceHumanCapital = 2;
  return country;
}

TEST(UpdateHumanCapital, EntrantsWithTheNewSkillJoinTheStayers) {
  int year = 1;
  CountryRecord country = schoolingCountry();
  double newHumanCapital = 0;
  // Benchmarks poor 0.1, middle 0.25, rich 0.5 and levels rich 4, middle 3,
  // poor 1: the mean spending lies on the proportional piece above rich.
  updateHumanCapital(year, country, sampleBenchmarks, sampleLevels, 0.5, newHumanCapital);
  for (int k = 1; k <= 11; ++k) {
    EXPECT_DOUBLE_EQ(country.educationHistory[k], 0.5);
  }
  EXPECT_DOUBLE_EQ(country.educationHistory[12], 0.6);
  const double entrantSkill = 4 * ((11 * 0.5 + 0.6) / 12) / 0.5;
  const double level = (10 * entrantSkill + 90 * 2) / 100;
  EXPECT_NEAR(country.service.humanCapital, level, 1e-14);
  EXPECT_EQ(country.industry.humanCapital, country.service.humanCapital);
  EXPECT_EQ(country.resourceHumanCapital, country.service.humanCapital);
  EXPECT_EQ(newHumanCapital, country.service.humanCapital);
}

TEST(UpdateHumanCapital, ShiftsTheEducationHistoryAfterYearOne) {
  int year = 2;
  CountryRecord country = schoolingCountry();
  for (int k = 1; k <= 12; ++k) {
    country.educationHistory[k] = k;
  }
  double newHumanCapital = 0;
  updateHumanCapital(year, country, sampleBenchmarks, sampleLevels, 0.5, newHumanCapital);
  for (int k = 1; k <= 11; ++k) {
    EXPECT_EQ(country.educationHistory[k], k + 1);
  }
  EXPECT_DOUBLE_EQ(country.educationHistory[12], 0.6);
}

TEST(UpdateHumanCapital, RaisesTheEducationShareOfTheRichFromYearFive) {
  struct Case {
    int year;
    double share, richLeaderIncome, newShare;
  };
  // Income per head is 0.5.
  const Case cases[] = {
      {4, 0.05, 0.5, 0.05},   // too early
      {5, 0.05, 0.5, 0.055},  // at the leader's income
      {5, 0.05, 0.6, 0.05},   // below it
      {6, 0.06, 0.1, 0.06},   // never lowered
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.year << " " << c.richLeaderIncome);
    int year = c.year;
    CountryRecord country = schoolingCountry();
    country.educationShare = c.share;
    double newHumanCapital = 0;
    updateHumanCapital(year, country, sampleBenchmarks, sampleLevels, c.richLeaderIncome, newHumanCapital);
    EXPECT_EQ(country.educationShare, c.newShare);
  }
}

// Country c spends 12 + c per school-age child out of GDP and 1 out of
// savings.
Countries spendingWorld() {
  Countries countries;
  for (int c = 1; c <= countryCount; ++c) {
    countries[c].realGdp = 10 * (12 + c);
    countries[c].educationShare = 0.1;
    countries[c].educationInvestment = 1;
    countries[c].pop6to17 = 1;
  }
  return countries;
}

TEST(UpdateEducationBenchmarks, AveragesGroupSpendingPerChild) {
  const Countries countries = spendingWorld();
  EducationBenchmarks benchmarks{
      .poorEducationBenchmark = 3, .middleEducationBenchmark = 2, .richEducationBenchmark = 1};
  double& poor = benchmarks.poorEducationBenchmark;
  double& middle = benchmarks.middleEducationBenchmark;
  double& rich = benchmarks.richEducationBenchmark;
  int year = 2;
  updateEducationBenchmarks(year, benchmarks, countries);
  EXPECT_DOUBLE_EQ(rich, 13.5);
  EXPECT_DOUBLE_EQ(middle, 16);
  EXPECT_DOUBLE_EQ(poor, 18.5);

  poor = 3, middle = 2, rich = 1;
  year = 3;
  updateEducationBenchmarks(year, benchmarks, countries);
  // Rich and middle smooth with their benchmark and count the savings.
  EXPECT_DOUBLE_EQ(rich, (2 * 1 + (11 * 1 + 14.5) / 12) / 3.0);
  EXPECT_DOUBLE_EQ(middle, (2 * 2 + (11 * 2 + 17.0) / 12) / 3);
  EXPECT_DOUBLE_EQ(poor, (2 * 3 + 18.5) / 3);

  poor = 3, middle = 2, rich = 1;
  year = 6;
  updateEducationBenchmarks(year, benchmarks, countries);
  EXPECT_EQ(rich, 1);
  EXPECT_EQ(middle, 2);
  EXPECT_EQ(poor, 3);
}

TEST(AverageIncomePerHead, MeansYearsTwoToFour) {
  double element = 0;
  const double incomes[] = {10, 20, 30, 40, 100};
  const double means[] = {10, 20, 25, 30, 30};
  for (int y = 1; y <= 5; ++y) {
    int year = y;
    averageIncomePerHead(year, element, incomes[y - 1]);
    EXPECT_DOUBLE_EQ(element, means[y - 1]) << "year " << y;
  }
}

TEST(SetInterestRate, FallsWithIncomeThroughTheGroupBands) {
  // Poor leader 1, middle 2, rich laggard 4.
  struct Case {
    double income, rate;
  };
  const Case cases[] = {
      {0.999, 0.11}, {1, 0.11}, {1.5, 0.095}, {2, 0.08},
      {3, 0.065},    {4, 0.05}, {10, 0.05},
  };
  int year = 5;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.income);
    double rate = -1;
    setInterestRate(year, rate, {.richLaggardIncome = 4, .middleIncome = 2, .poorLeaderIncome = 1}, c.income);
    EXPECT_DOUBLE_EQ(rate, c.rate);
  }
  year = 4;
  double rate = -1;
  setInterestRate(year, rate, {.richLaggardIncome = 4, .middleIncome = 2, .poorLeaderIncome = 1}, 3);
  EXPECT_EQ(rate, -1);  // the input rate stands before year 5
}

}  // namespace
