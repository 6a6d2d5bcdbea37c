#include "population/vitalRates.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "model/runError.h"

namespace {

constexpr double richLaggardIncome = 10;
constexpr double richStartHumanCapital = 2;  // the skill test asks for 1.8
constexpr double richStartInfantMortality = 0.01;
constexpr double richStartChildMortality = 0.004;

// A country that has not moved since its last review, so that every growth
// term is 0 unless a test changes it.
CountryRecord unchangedCountry() {
  CountryRecord country;
  country.name = "middle1   ";
  // Setting both values of a pair alike makes the ratio 1 and its logarithm 0.
  country.service.humanCapital = country.reviewHumanCapital = 1;
  country.mortality0 = country.reviewInfantMortality = 0.05;
  country.mortality1to4 = 0.01;
  country.smoothedIncome = country.reviewIncome = 5;
  return country;
}

struct Review {
  double originFertility20to29 = 0, originFertility30to34 = 0, skillLevel = 0;
  // What the progress calls saw: "growths" and "rates" with the total
  // fertility and the skill level at that moment.
  std::string told;
};

void review(int year, CountryRecord& country, Review& out) {
  auto growthsTaken = [&] { out.told += "growths;"; };
  auto ratesMoved = [&] {
    out.told += "rates " + std::to_string(totalFertility(country)) + " " +
                std::to_string(out.skillLevel) + ";";
  };
  updateVitalRates(year, country,
                   {richLaggardIncome, richStartHumanCapital, richStartInfantMortality, richStartChildMortality},
                   {out.originFertility20to29, out.originFertility30to34, out.skillLevel},
                   {growthsTaken, ratesMoved});
}

TEST(UpdateVitalRates, FertilityRulesByIncomeSkillAndTotalFertility) {
  const struct {
    const char* what;
    // The 20-29 band is ten years wide and the other bands hold no fertility here, so 0.15 means
    // 1.5 children.
    double smoothedIncome, humanCapital, fertility20to29;  // total fertility 10 x that
    // isRich is expected with fewer than two children, or when income and skills both reach their
    // limits; reaching them exactly is enough. secondFactor also needs more than two children.
    bool isRich, secondFactor;
  } cases[] = {
      {"poor with fewer than two children", 1, 1.2, 0.15, true, false},
      {"poor with exactly two children", 1, 1.2, 0.2, false, false},
      {"income and skills met, exactly two children", 10, 1.8, 0.2, true, false},
      {"income and skills met, three children", 10, 1.8, 0.3, true, true},
      {"income just short", 9.99, 3, 0.3, false, false},
      {"skills just short", 10, 1.79, 0.3, false, false},
  };
  int year = 10;
  const double t = 10;
  for (const auto& c : cases) {
    // The rows with exactly two children rest on this product rounding to 2.0 and not to a
    // neighbouring value.
    ASSERT_EQ(10 * 0.2, 2.0);
    CountryRecord country = unchangedCountry();
    country.smoothedIncome = country.reviewIncome = c.smoothedIncome;
    country.service.humanCapital = c.humanCapital;  // against 1 at the last review
    // Infant mortality has halved since the last review, which gives the log(0.5) below.
    country.reviewInfantMortality = 2 * country.mortality0;
    country.fertility20to29 = c.fertility20to29;
    const double gH = std::log(c.humanCapital), gM = std::log(0.5);
    // For human capital 1.2 this is 1 - 0.0054 - 0.2770 = 0.7176, so a rate of 0.2 falls to about
    // 0.1435.
    double factor = ((-0.02947 * gH) + (0.39961 * gM) + 1);
    if (c.isRich) {
      // The rich rule leaves infant mortality out. With three children and human capital 1.8 it
      // gives 0.9693 * 0.9827 = 0.9525, so 0.3 becomes about 0.2857.
      factor = std::exp(-0.31225 / t) * (c.secondFactor ? (-0.02947 * gH) + 1 : 1);
    }
    Review out;

    review(year, country, out);

    EXPECT_EQ(country.isRich, c.isRich) << c.what;
    EXPECT_DOUBLE_EQ(country.fertility20to29, c.fertility20to29 * factor) << c.what;
    // Exact equality: the value handed out is the updated rate, not the one from before the
    // review.
    EXPECT_EQ(out.originFertility20to29, country.fertility20to29) << c.what;
  }
}

// The five bands move alike, and total fertility is each rate times the
// width of its band.
TEST(UpdateVitalRates, WritesNameYearAndReviewedTotalFertility) {
  int year = 5;
  CountryRecord country = unchangedCountry();
  // Band widths 5, 10, 5, 5 and 10 give 0.5 + 2 + 1.5 + 2 + 5 = 11.
  country.fertility15to19 = 0.1;
  country.fertility20to29 = 0.2;
  country.fertility30to34 = 0.3;
  country.fertility35to39 = 0.4;
  country.fertility40to49 = 0.5;  // total 11: not rich, factor 1
  Review out;

  review(year, country, out);

  EXPECT_FALSE(country.isRich);
  EXPECT_EQ(country.fertility40to49, 0.5);
  EXPECT_EQ(out.originFertility30to34, 0.3);
  // The rates are told moved before the skill level is set.
  EXPECT_EQ(out.told, "growths;rates 11.000000 0.000000;");
}

// In year 5 the income term is 0 and the income of the last review (0 from
// the input) is never divided by.
TEST(UpdateVitalRates, MortalityRulesAndFloors) {
  const struct {
    const char* what;
    int year;
    double incomeGrowth;  // smoothedIncome / reviewIncome
    // Each rate picks its own rule by its level. Above the rich start value it shrinks by a fixed
    // factor and stops at a floor; at or below it, it shrinks by an exponential that weakens with
    // the year. The infant floor is the start value itself: 0.0101 would fall to 0.0094 and is
    // held at 0.01. The child floor is lower, 0.8049 * 0.004 = 0.0032, so 0.0041 may fall to
    // 0.00386.
    double mortality0, mortality1to4, expected0, expected1to4;
  } cases[] = {
      {"above the floors", 10, 1, 0.05, 0.01, 0.05 * std::exp(-0.0699),
       0.01 * std::exp(-0.0613)},
      {"pushed below the floors", 10, 1, 0.0101, 0.0041, richStartInfantMortality,
       0.0041 * std::exp(-0.0613)},  // below the child start value, above its floor
      {"income growth, child floor", 10, 2, 0.05, 0.0041,
       ((-0.43486 * std::log(2.0)) + 1) * 0.05 * std::exp(-0.0699),
       std::exp(-0.21705) * richStartChildMortality},
      {"at the rich start values", 10, 1, richStartInfantMortality, richStartChildMortality,
       std::exp(-0.95125 / 10) * richStartInfantMortality,
       std::exp(-1.08525 / 10) * richStartChildMortality},
      {"below the rich start values", 15, 1, 0.005, 0.002, std::exp(-0.95125 / 15) * 0.005,
       std::exp(-1.08525 / 15) * 0.002},
      {"year 5 ignores income growth", 5, 0, 0.05, 0.01, 0.05 * std::exp(-0.0699),
       0.01 * std::exp(-0.0613)},
  };
  for (const auto& c : cases) {
    int year = c.year;
    CountryRecord country = unchangedCountry();
    // A growth of 0 marks the row whose last review had no income; 5 / 0 would have no finite
    // logarithm.
    country.reviewIncome = c.incomeGrowth == 0 ? 0 : 5;
    country.smoothedIncome = c.incomeGrowth == 0 ? 5 : 5 * c.incomeGrowth;
    country.mortality0 = country.reviewInfantMortality = c.mortality0;
    country.mortality1to4 = c.mortality1to4;
    Review out;

    review(year, country, out);

    EXPECT_DOUBLE_EQ(country.mortality0, c.expected0) << c.what;
    EXPECT_DOUBLE_EQ(country.mortality1to4, c.expected1to4) << c.what;
    // The next review measures its change from the rate as it stood before this one, not from the
    // rate just written.
    EXPECT_EQ(country.reviewInfantMortality, c.mortality0) << "taken before the review";
  }
}

TEST(UpdateVitalRates, OldAgeMortalityAndWhatTheNextReviewStartsFrom) {
  int year = 10;
  CountryRecord country = unchangedCountry();
  country.service.humanCapital = 2.25;
  country.smoothedIncome = 10;  // twice the income of the last review
  // These bands must come through the review untouched, although income has doubled.
  country.mortality5to14 = country.mortality50to59 = country.mortality80plus = 0.3;
  country.mortality60to64 = country.mortality65to69 = 0.02;
  country.mortality70to74 = country.mortality75to79 = 0.04;
  Review out;

  review(year, country, out);

  const double gY = std::log(2.0);
  EXPECT_DOUBLE_EQ(country.mortality60to64, ((-0.16612 * gY) + 1) * 0.02 * std::exp(-0.04905));
  EXPECT_DOUBLE_EQ(country.mortality65to69, ((-0.09656 * gY) + 1) * 0.02 * std::exp(-0.0626));
  EXPECT_DOUBLE_EQ(country.mortality70to74, ((-0.09409 * gY) + 1) * 0.04 * std::exp(-0.0517));
  // Unlike the three bands before it, this one has no income term: 0.04 * 0.9558 = 0.0382 whatever
  // the growth.
  EXPECT_DOUBLE_EQ(country.mortality75to79, std::exp(-0.04525) * 0.04);
  EXPECT_EQ(country.mortality5to14, 0.3);
  EXPECT_EQ(country.mortality50to59, 0.3);
  EXPECT_EQ(country.mortality80plus, 0.3);
  // Human capital and income are stored as they stand now, so the next growth is measured from
  // this review.
  EXPECT_EQ(country.reviewHumanCapital, 2.25);
  EXPECT_EQ(country.reviewIncome, 10);
  // 1.5 is the square root of the human capital 2.25.
  EXPECT_DOUBLE_EQ(out.skillLevel, 1.5);
}

TEST(UpdateVitalRates, HumanCapitalOfZeroStopsWithInvalidOperation) {
  int year = 10;
  CountryRecord country = unchangedCountry();
  // The ratio to the last review is then 0, which has no finite logarithm.
  country.service.humanCapital = 0;
  Review out;
  try {
    review(year, country, out);
    // FAIL returns from the test, so the check after the catch block runs only when the error was
    // thrown.
    FAIL() << "no stop";
  } catch (const RunError& error) {
    EXPECT_EQ(error.number, invalidFloatingOperation);
  }
  EXPECT_EQ(out.told, "") << "a stop in the growths comes before the first progress call";
}

}  // namespace
