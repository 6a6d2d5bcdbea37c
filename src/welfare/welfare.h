// The welfare index of a country from consumption per head and environment
// quality (environment capacity less pollution), and its inverse that values
// a change of pollution as an amount of consumption.
#pragma once

#include "model/countryRecord.h"
#include "model/recentResults.h"

// Powers that repeat across the welfare comparisons of one planning call
// (one country in one year): consumption per head to 1 - a, environment
// qualities to a (a saturated abatement search asks for the same quality
// over and over) and the consumption that makes up for a change.
struct WelfarePowers {
  RecentBases<1> consumptionBase;  // its logarithm, which the emissions use too
  RecentPowers<1> consumption;
  RecentPowers<3> quality;
  RecentPowers<2> needed;
};

// Weight a of environment quality in welfare; consumption per head has
// weight 1 - a. It rises with income from 0.1 at zero income toward 0.8.
double environmentWeight(double welfareIncomeBase, double smoothedIncome);

// The pollution of the seven countries added up in country order.
double worldPollution(const ByCountry& pollutionByCountry);

// Welfare at environment quality q and consumption per head c with
// environment weight a: q^a c^(1-a) for q >= 1, and c^(1-a) / |q|^a below
// that (so a quality under 1, even a negative one, is not a zero welfare).
double welfareIndex(double environmentQuality, double consumptionPerHead,
                    double environmentWeight);
// The same, taking the powers from `kept` when it holds them.
double welfareIndex(double environmentQuality, double consumptionPerHead,
                    double environmentWeight, WelfarePowers& kept);

// The terms of a country's welfare that the country record does not keep.
struct WelfareTerms {
  double worldPollution = 0;
  double environmentWeight = 0;   // a
  double consumptionPerHead = 0;
  double consumptionWeight = 0;   // 1 - a
};

// The year's welfare of one country: records the pollution it is computed
// with, the environment quality and the index, and returns the other terms.
// `countryIndex` names the country but does not enter the result.
WelfareTerms computeWelfare(CountryRecord& country, double welfareIncomeBase,
                            const ByCountry& pollutionByCountry, int countryIndex);

// The consumption that, with pollution p1, gives the welfare that
// `consumption` gives with pollution p0, less `consumption`: positive when
// p1 is the higher pollution.
double consumptionEquivalent(double consumption, double population, double p0,
                             double p1, double smoothedIncome,
                             double welfareIncomeBase,
                             double environmentCapacity);

// The same with the environment weight already computed (the investment
// planner evaluates it once for many pollution levels).
double consumptionEquivalentAtWeight(double consumption, double population,
                                     double p0, double p1,
                                     double environmentWeight,
                                     double environmentCapacity);
double consumptionEquivalentAtWeight(double consumption, double population,
                                     double p0, double p1,
                                     double environmentWeight,
                                     double environmentCapacity, WelfarePowers& kept);
