/*
 * Checks one year of the population model and two helpers, the smoothed income per head and the
 * expected working years. The tests fill a few cohorts and rates of a CountryRecord, advance it by
 * one year and look at where the persons end up. They rely on a fresh record holding zeros, so
 * whatever a test leaves unset adds no persons, deaths or births. The order within the year shows
 * in the results: deaths come first, births come from the survivors, and everyone then moves up
 * one age.
 */
#include "population/demography.h"

#include <gtest/gtest.h>

#include "support/caseName.h"

namespace {

TEST(AdvancePopulationYear, WithoutDeathsOrBirthsEveryoneGrowsOneYearOlder) {
  CountryRecord country;
  for (int age = 0; age <= oldestCohort; ++age) {
    country.cohort[age] = age + 1;
  }
  // The cohorts hold 1 to 81 persons, 3321 in all.
  const double before = 81 * 82 / 2;

  advancePopulationYear(country);

  EXPECT_EQ(country.cohort[0], 0);
  for (int age = 1; age <= 79; ++age) {
    EXPECT_EQ(country.cohort[age], age) << "age " << age;
  }
  // The last cohort is open-ended: its 81 persons stay and the 80 who were 79 join them.
  EXPECT_EQ(country.cohort[80], 81 + 80);
  EXPECT_EQ(country.population, before);
}

// One person-group at each edge of the age groups shows where it is counted
// after the year's ageing.
TEST(AdvancePopulationYear, AgeGroupsAndLabourForceAfterAgeing) {
  // The sizes differ so that each total shows who was counted: 110 is 10 + 100, and 5000 is 1000 +
  // 4000. The labour force is a quarter of the elderly plus the 110, which makes 1360.
  CountryRecord country;
  country.elderlyParticipation = 0.25;
  country.cohort[5] = 1;    // becomes 6: school age
  country.cohort[17] = 10;  // becomes 18: working age
  country.cohort[63] = 100; // becomes 64: still working age
  country.cohort[64] = 1000; // becomes 65: elderly
  country.cohort[80] = 4000;

  advancePopulationYear(country);

  EXPECT_EQ(country.pop0to5, 0);
  EXPECT_EQ(country.pop6to17, 1);
  EXPECT_EQ(country.pop18to64, 110);
  EXPECT_EQ(country.pop65plus, 5000);
  EXPECT_EQ(country.population, 5111);
  EXPECT_EQ(country.labourForce, 5000 * 0.25 + 110);
}

// An inclusive range of ages and the field with its death rate, as a pointer to member, so that
// one test body can serve every band.
struct DeathBand {
  int first, last;
  double CountryRecord::*rate;
};

class DeathRateBands : public testing::TestWithParam<DeathBand> {};

// A death rate of one half for one band halves the survivors of exactly
// that band's ages.
TEST_P(DeathRateBands, RateAppliesToItsAgesOnly) {
  const DeathBand band = GetParam();
  CountryRecord country;
  country.*band.rate = 0.5;
  country.cohort.fill(8);

  advancePopulationYear(country);

  // Ages are those at the start of the year, before everyone moves up: the rate for 15 to 29
  // leaves 4 persons in cohorts 16 to 30.
  auto survivors = [&](int age) { return band.first <= age && age <= band.last ? 4 : 8; };
  for (int age = 0; age < oldestCohort - 1; ++age) {
    EXPECT_EQ(country.cohort[age + 1], survivors(age)) << "age " << age;
  }
  // Ages 79 and 80 end up in the same cohort, so the bands 75 to 79 and 80 both give 4 + 8 = 12
  // here.
  EXPECT_EQ(country.cohort[oldestCohort], survivors(79) + survivors(80));
}

// The bands cover ages 0 to 80 without a gap or an overlap. The function at the end builds the
// test names, which must be unique and hold letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    AllBands, DeathRateBands,
    testing::Values(DeathBand{0, 0, &CountryRecord::mortality0},
                    DeathBand{1, 4, &CountryRecord::mortality1to4},
                    DeathBand{5, 14, &CountryRecord::mortality5to14},
                    DeathBand{15, 29, &CountryRecord::mortality15to29},
                    DeathBand{30, 39, &CountryRecord::mortality30to39},
                    DeathBand{40, 49, &CountryRecord::mortality40to49},
                    DeathBand{50, 59, &CountryRecord::mortality50to59},
                    DeathBand{60, 64, &CountryRecord::mortality60to64},
                    DeathBand{65, 69, &CountryRecord::mortality65to69},
                    DeathBand{70, 74, &CountryRecord::mortality70to74},
                    DeathBand{75, 79, &CountryRecord::mortality75to79},
                    DeathBand{80, 80, &CountryRecord::mortality80plus}),
    [](const testing::TestParamInfo<DeathBand>& band) {
      return "Ages" + std::to_string(band.param.first) + "To" + std::to_string(band.param.last);
    });

// Two persons at a single age are one woman; the rates 1..5 of the five
// bands then show which band's rate her age takes.
TEST(AdvancePopulationYear, BirthsTakeTheRateOfTheMothersAgeBand) {
  // The age that counts is the one before the year's ageing: a woman of 14 has no births although
  // she turns 15, and one of 49 still takes the last rate although she turns 50.
  const struct {
    int age;
    double births;
  } cases[] = {{14, 0}, {15, 1}, {19, 1}, {20, 2}, {29, 2}, {30, 3},
               {34, 3}, {35, 4}, {39, 4}, {40, 5}, {49, 5}, {50, 0}};
  for (const auto& c : cases) {
    CountryRecord country;
    country.fertility15to19 = 1;
    country.fertility20to29 = 2;
    country.fertility30to34 = 3;
    country.fertility35to39 = 4;
    country.fertility40to49 = 5;
    country.cohort[c.age] = 2;
    advancePopulationYear(country);
    EXPECT_EQ(country.cohort[0], c.births) << "mother aged " << c.age;
  }
}

TEST(AdvancePopulationYear, BirthsComeFromTheWomenWhoSurvivedTheYear) {
  CountryRecord country;
  country.fertility20to29 = 0.25;
  country.mortality15to29 = 0.5;
  country.mortality0 = 0.25;
  country.cohort[0] = 40;
  country.cohort[25] = 80;

  advancePopulationYear(country);

  // The newborn do not suffer the infant death rate in their first year, or 3.75 would be left.
  EXPECT_EQ(country.cohort[0], 5);   // 40 survivors, 20 women, 0.25 each
  EXPECT_EQ(country.cohort[1], 30);  // last year's infants after their deaths
  EXPECT_EQ(country.cohort[26], 40);
}

TEST(AdvancePopulationYear, NoWomenOfChildBearingAgeMeansNoBirths) {
  CountryRecord country;
  country.fertility15to19 = country.fertility20to29 = country.fertility30to34 = 0.3;
  country.fertility35to39 = country.fertility40to49 = 0.3;
  country.mortality0 = 0.5;
  country.cohort[0] = 10;
  country.cohort[14] = 100;
  country.cohort[50] = 100;

  advancePopulationYear(country);

  // Cohort 0 must be set to zero even without births; otherwise last year's infants would be
  // counted twice, here and as the 5 at age 1.
  EXPECT_EQ(country.cohort[0], 0);
  EXPECT_EQ(country.cohort[1], 5);
}

// Year 2 takes the value as it is and ignores the 123. Year 3 gives (10 + 20) / 2 = 15 and year 4
// gives (2 x 15 + 30) / 3 = 20. From then on the weights stay at two thirds and one third: (2 x 20
// + 2) / 3 = 14.
TEST(SmoothIncomePerHead, RunningMeanFromYearTwoThenWeightedAverage) {
  const struct {
    int year;
    double gdpPerHead, smoothed;
  } years[] = {{2, 10, 10}, {3, 20, 15}, {4, 30, 20}, {5, 2, 14}};
  double smoothedIncome = 123;  // whatever it held before year 2
  for (const auto& y : years) {
    int year = y.year;
    smoothIncomePerHead(year, y.gdpPerHead, smoothedIncome);
    EXPECT_EQ(smoothedIncome, y.smoothed) << "year " << y.year;
  }
}

// Working age runs from 18 to 64, which is 47 years.
TEST(ExpectedWorkingYears, AllFortySevenYearsWithoutDeaths) {
  CountryRecord country;
  country.mortality0 = country.mortality65to69 = 0.5;  // outside working age
  EXPECT_EQ(expectedWorkingYears(country), 47);
}

// A rate giving n x m = 2/3 over a band of n years is a one-half chance of
// dying within it, whichever band it is.
TEST(ExpectedWorkingYears, EachBandWithItsOwnWidth) {
  // The widths add up to 47. The first is 12 and not 15, because just the ages 18 to 29 of that
  // band are working years.
  const struct {
    double CountryRecord::*rate;
    double years;
  } bands[] = {{&CountryRecord::mortality15to29, 12},
               {&CountryRecord::mortality30to39, 10},
               {&CountryRecord::mortality40to49, 10},
               {&CountryRecord::mortality50to59, 10},
               {&CountryRecord::mortality60to64, 5}};
  for (const auto& band : bands) {
    CountryRecord country;
    country.*band.rate = 2.0 / 3.0 / band.years;
    EXPECT_NEAR(expectedWorkingYears(country), 23.5, 1e-12) << band.years;
  }
  CountryRecord all;
  for (const auto& band : bands) {
    all.*band.rate = 2.0 / 3.0 / band.years;
  }
  // The chances of surviving the five bands multiply: 47 halved five times is 47 / 32, about 1.47.
  EXPECT_NEAR(expectedWorkingYears(all), 47.0 / 32, 1e-12);
}

}  // namespace
