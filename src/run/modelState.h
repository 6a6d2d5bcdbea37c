// The whole state of a run, owned by the yearly cycle: what the model
// evolves, the planner's working values, the values kept only for the
// reports, and the memories of repeated computations. Prices are world
// prices per unit of each good; amounts in current world prices unless
// named real.
#pragma once

#include <array>

#include "investment/foreignInvestment.h"
#include "investment/investmentMemory.h"
#include "markets/foreignCapital.h"
#include "markets/labourMarket.h"
#include "markets/marketsMemory.h"
#include "model/countryRecord.h"
#include "model/fdiAccount.h"
#include "model/groupValues.h"
#include "model/worldBalances.h"
#include "model/worldPrices.h"
#include "model/worldValues.h"
#include "population/emigration.h"
#include "welfare/welfare.h"

// The planner's working values of the country being planned.
struct PlannerValues {
  double workingLifeExpectancy = 0;  // expected working years of the country being planned
  // The pass about to run (0 .. 6) and its research trial amount.
  int pass = 0;
  double researchTrial = 0;
};

// Values of the year that only the reports and the data file read.
struct ReportedValues {
  std::array<WelfareTerms, countryCount + 1> welfareTerms{};  // of this year's welfare
  ByCountry relativeWage{};             // mean expected wage of the comparison countries over the own
  ByCountry unflooredEmigrationRate{};  // the emigration rate before its floor at 0
};

// What the equations of a run compute again and again with the same
// operands, kept for the whole run and handed to them by the yearly cycle.
struct RunMemories {
  InvestmentMemory investment;  // the planning calls and foreign investment
  PopulationMemory population;  // the migration equations
  MarketsMemory markets;        // the labour market, production and the price adjustment
};

// What the model evolves, with the other parts beside it.
struct ModelState {
  int year = 1;             // the simulated year, 1..102; only the yearly cycle moves it
  int fiveYearCounter = 1;  // 1..5, years since the last population review
  Countries countries;      // [1..7] rich1, rich2, middle1, middle2, middle3, poor1, poor2

  WorldPrices prices;      // world prices of this year
  WorldPrices basePrices;  // prices real GDP is valued at
  double depreciationRate = 0;  // share of every capital stock lost per year

  ProductionValues worldProduction;  // of input.txt; the country records hold copies

  WorldBalances balances;  // world supply and demand of the year, units of each good

  ByCountry incomeIndex{};  // mean real GDP per head of the first years (years 1-4)
  GroupIncomes incomes;             // of the country groups, real GDP per head; fixed from year 5
  double richMaxGdp = 0;            // the larger real GDP of rich1 and rich2 (years 1-4)
  double welfareIncomeBase = 0;     // 0.75 to the power 1 / richLaggardIncome
  double diffusionCoefficient = 0;  // scale of the technology gain from research
  StartHumanCapitals startHumanCapitals;   // of rich1, middle1 and poor1 as read from the input
  // mortality0 and mortality1to4 of rich1 as read from the input.
  double richStartInfantMortality = 0, richStartChildMortality = 0;
  EducationBenchmarks educationBenchmarks;  // group means of spending per school-age child (years 1-5)

  FdiAccount fdiAccount;
  ForeignEarnings foreignEarnings;  // paid by the poor countries this year, and the stock after them

  ByCountry expectedWage{};        // smoothed expected wage per unit of human capital
  ByCountry emigrationRate{};      // yearly emigration rate, share of cohorts 20-34 (0 for rich)
  ByCountry pollutionByCountry{};  // each country's pollution of the year
  ByCountry newHumanCapital{};     // each country's human capital after this year's update
  ByCountry originFertility20to29{}, originFertility30to34{};  // from the last review
  ByCountry skillLevel{};          // square root of human capital at the last review
  CountryMatrix flow20to29{}, flow30to34{};  // [origin][destination] emigrants, persons
  CountryMatrix destinationShare{};          // [origin][destination] share of emigrants
  // [3..7] the cohorts 20..34 of middle1..poor2 saved before emigration
  // (element a of an array is the cohort of age a; elements below 20 unused).
  std::array<std::array<double, 35>, countryCount + 1> youngAdultsBefore{};

  PlannerValues planner;
  ReportedValues reported;
  RunMemories memories;
};
