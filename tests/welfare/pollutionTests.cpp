/*
 * Checks a country's emissions and how a year's abatement divides them. The first tests call
 * pollutionEmissions with chosen inputs and work back to its coefficients, and abatedShare is
 * checked at its ends. The settlement tests then take their expected total from pollutionEmissions
 * itself, so they test the division and where its results are stored, not the formula.
 */
#include <gtest/gtest.h>

#include "support/caseName.h"

#include <cmath>

#include "welfare/pollution.h"

namespace {

// The incomes at which the classes meet: low up to 15, high from 40, and a blend in between.
constexpr double richLaggard = 40, middle = 15;

// With consumption per head 1 the consumption part of the emissions of a
// population of 10 is the class multiplier k itself; with consumption per
// head 2 it is k * 2^e. So the two give back k and e.
struct ClassCase {
  // Also becomes the test's name through NameFromWhat, so it must stay distinct once spaces and
  // punctuation are dropped.
  const char* what;
  double income;
  double multiplier, exponent;
};

class EmissionClass : public testing::TestWithParam<ClassCase> {};

TEST_P(EmissionClass, MultiplierAndExponentFollowIncome) {
  const ClassCase& c = GetParam();
  SCOPED_TRACE(c.what);
  // Industry output 0 leaves only the consumption part. For the low class k is 1.155 and the
  // doubled consumption gives about 1.90, whose ratio has the logarithm 0.718.
  const double k = pollutionEmissions(0, 10, 10, c.income, richLaggard, middle);
  const double doubled = pollutionEmissions(0, 20, 10, c.income, richLaggard, middle);
  EXPECT_NEAR(k, c.multiplier, 1e-12);
  EXPECT_NEAR(std::log2(doubled / k), c.exponent, 1e-12);
}

// Halfway, at income 27.5, multiplier and exponent are both plain means, 1.8615 and 0.7515. The
// last case shows that the blend meets the high class without a jump.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, EmissionClass,
    testing::Values(
        ClassCase{"zero income is low", 0, 1.155, 0.718},
        ClassCase{"middle income is still low", middle, 1.155, 0.718},
        ClassCase{"rich laggard income is high", richLaggard, 2.568, 0.785},
        ClassCase{"above the rich laggard is high", 100, 2.568, 0.785},
        ClassCase{"halfway is the mean of the classes", (richLaggard + middle) / 2,
                  (1.155 + 2.568) / 2, (0.718 + 0.785) / 2},
        ClassCase{"just below the rich laggard is nearly high", richLaggard - 1e-12,
                  2.568, 0.785}),
    NameFromWhat());

// Taking the difference removes the consumption part, so only what the industry output of 3902
// adds is left.
TEST(Emissions, IndustryOutputAddsItsOwnPart) {
  const double without = pollutionEmissions(0, 500, 100, 20, richLaggard, middle);
  EXPECT_NEAR(pollutionEmissions(3902, 500, 100, 20, richLaggard, middle) - without,
              1000, 1e-9);
}

TEST(AbatedShare, NoneAtZeroAndSaturatesBelowAll) {
  EXPECT_EQ(abatedShare(0), 0);
  EXPECT_NEAR(abatedShare(1), 0.99 * 0.95, 1e-15);
  EXPECT_NEAR(abatedShare(50), 0.99, 1e-15);
  EXPECT_LT(abatedShare(50), 0.99 + 1e-15);
}

// A country of industry output 1000, consumption 500, population 100 and
// smoothed income 20 that spends `abatementSpending` on abatement.
CountryRecord emitter(double abatementSpending) {
  CountryRecord country;
  country.industry.output = 1000;
  country.consumption = 500;
  country.population = 100;
  country.smoothedIncome = 20;
  country.abatementSpending = abatementSpending;
  // Neither result can be negative, so a field that settlePollution fails to write shows up as -1.
  country.pollution = country.abatedPollution = -1;
  return country;
}

TEST(SettlePollution, WithoutAbatementEverythingStays) {
  double element = -1;
  const double emissions = pollutionEmissions(1000, 500, 100, 20, richLaggard, middle);
  CountryRecord country = emitter(0);
  const double result = settlePollution(country, element, richLaggard, middle);
  EXPECT_EQ(country.pollution, emissions);
  EXPECT_EQ(country.abatedPollution, 0);
  // What remains is delivered three times: in the record, through the reference and as the return
  // value.
  EXPECT_EQ(element, country.pollution);
  EXPECT_EQ(result, country.pollution);
}

TEST(SettlePollution, SpendingEqualToEmissionsRemovesTheUnitShare) {
  const double emissions = pollutionEmissions(1000, 500, 100, 20, richLaggard, middle);
  double element = 0;
  CountryRecord country = emitter(emissions);
  settlePollution(country, element, richLaggard, middle);
  // Spending over emissions is 1 here, so the share removed is that of abatedShare(1), 0.9405.
  EXPECT_NEAR(country.abatedPollution / emissions, 0.99 * 0.95, 1e-14);
  EXPECT_NEAR(country.pollution + country.abatedPollution, emissions, 1e-12 * emissions);
  EXPECT_EQ(element, country.pollution);
}

}  // namespace
