// What one investment planning call reads of the world besides its
// country: the values that travel together from the run to the planner.
#pragma once

#include "model/groupValues.h"
#include "model/worldPrices.h"

struct PlanningWorld {
  double depreciationRate = 0;       // written delta in the planner's comments
  WorldPrices prices;                // of this year
  double workingLifeExpectancy = 0;  // expected working years of the country planned
  EducationBenchmarks educationBenchmarks;   // group means of spending per school-age child
  StartHumanCapitals startHumanCapitals;    // of rich1, middle1 and poor1 as read from the input
  double diffusionCoefficient = 0;   // scale of the technology gain from research
  double richLaggardIncome = 0;      // income levels of the groups, real GDP per head
  double middleIncome = 0;
  double welfareIncomeBase = 0;      // 0.75 to the power 1 / richLaggardIncome
};
