// A country shaped like the first rich country of the example world in its
// second year, and the world values its investment planning sees.
#pragma once

#include <cmath>

#include "investment/investmentAllocation.h"
#include "investment/investmentReturns.h"
#include "model/countryRecord.h"

// Every call builds a new value, so a test can change one field without affecting another test.
// The designated initialisers must keep the order in which the fields are declared, or the code
// does not compile.
inline PlanningWorld sampleWorld() {
  // The welfare income base is the 47th root of 0.75 and so belongs to richLaggardIncome: raised
  // to the power 47 it gives 0.75 back. Change both 47s together.
  return {.depreciationRate = 0.07,
          .prices = {.servicePrice = 1, .industryPrice = 1, .resourcePrice = 1},
          .workingLifeExpectancy = 38,
          .educationBenchmarks = {.poorEducationBenchmark = 2.5,
                                  .middleEducationBenchmark = 9,
                                  .richEducationBenchmark = 20},
          .startHumanCapitals = {.richStartHumanCapital = 3.72,
                                 .middleStartHumanCapital = 2.65,
                                 .poorStartHumanCapital = 1.75},
          .diffusionCoefficient = 0.004,
          .richLaggardIncome = 47,
          .middleIncome = 17,
          .welfareIncomeBase = std::pow(0.75, 1.0 / 47)};
}

inline CountryRecord sampleCountry() {
  CountryRecord c;
  c.name = "rich1     ";
  c.population = 332.71;
  // Each group total is spread evenly over its ages, 22.80 / 6 = 3.8 for ages 0 to 5, so the
  // cohorts add up to the pop fields below. The divisor 16 in the last loop holds only while
  // oldestCohort is 80.
  for (int age = 0; age <= 5; ++age) c.cohort[age] = 22.80 / 6;
  for (int age = 6; age <= 17; ++age) c.cohort[age] = 49.82 / 12;
  for (int age = 18; age <= 64; ++age) c.cohort[age] = 202.49 / 47;
  for (int age = 65; age <= oldestCohort; ++age) c.cohort[age] = 57.60 / 16;
  c.pop0to5 = 22.80;
  c.pop6to17 = 49.82;
  c.pop18to64 = 202.49;
  c.pop65plus = 57.60;
  c.realGdp = 20524.0;
  // Agrees with the three sector outputs below at prices of 1: 11912.19 + 9110.71 + 797.94 =
  // 21820.84.
  c.nominalGdp = 21820.8;
  // Has to follow the two GDP lines it divides; the ratio is about 0.94.
  c.realToNominal = c.realGdp / c.nominalGdp;
  c.consumption = 16810.0;
  c.savings = 2688.66;
  c.educationShare = 0.05;
  c.interestRate = 0.05;
  c.wageRate = 60.89;
  c.rentRate = 2.25;
  c.environmentCapacity = 37767;
  c.smoothedIncome = 61.8;
  c.smoothedResearch = 450;
  // Fills entries 1 to 12 with 20.1 to 21.2, near this year's 20524 x 0.05 / 49.82, about 20.6 per
  // school-age child.
  for (int i = 1; i <= 12; ++i) c.educationHistory[i] = 20.0 + 0.1 * i;

  c.service.technology = 1.01;
  c.service.humanCapital = 3.72;
  c.service.capital = 1596.48;
  c.service.output = 11912.19;
  c.service.labourExponent = 0.62;
  c.service.capitalExponent = 0.3;
  c.industry.technology = 1.01;
  c.industry.humanCapital = 3.72;
  c.industry.capital = 1221.02;
  c.industry.output = 9110.71;
  c.industry.labourExponent = 0.55;
  c.industry.capitalExponent = 0.3;

  c.resourceTechnology = 1.0;
  c.resourceHumanCapital = 3.72;
  c.resourceCapital = 149.776;
  c.resourceOutput = 797.94;
  c.resourceProductivity = 7.47854e-6;
  c.resourceExperience = 797.941;
  c.resourceCapitalExponent = 0.45;
  c.resourceLabourExponent = 0.4;
  c.resourceExperienceExponent = 0.08;
  c.resourceReserve = 2000000;
  c.initialResourceReserve = 2000000;
  c.cumulativeDiscoveries = 0;
  return c;
}

// The memory the tests' planning calls of one thread share, as the calls of
// one run do.
inline InvestmentMemory& sharedMemory() {
  thread_local InvestmentMemory memory;
  return memory;
}

// The exploration factors of the tests' planning calls on one thread.
inline ExplorationFactors& sharedExploration() {
  thread_local ExplorationFactors factors;
  return factors;
}

// A context for `country` in `year`.
inline InvestmentContext planningContext(const CountryRecord& country,
                                         const PlanningWorld& w = sampleWorld(), int year = 2) {
  return makeInvestmentContext(year, country, w, sharedMemory(), sharedExploration());
}

// Plans `country` with the values earlier calls kept in `memory`.
inline void allocate(CountryRecord& country, const PlanningProgress& progress,
                     const PlanningWorld& w = sampleWorld(), int year = 2,
                     InvestmentMemory& memory = sharedMemory()) {
  allocateInvestment(year, country, progress, w, memory, sharedExploration());
}
