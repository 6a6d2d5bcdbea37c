// The complete state of one country, and the shape shared by its two goods
// sectors. Every field starts at 0 (the name at ten blanks) until the input
// readers fill it. Money amounts are in current world prices unless a field
// says real (valued at base prices).
#pragma once

#include <array>
#include <string>

// Arrays "by country" are indexed by the country index 1..7
// (1 rich1, 2 rich2, 3 middle1, 4 middle2, 5 middle3, 6 poor1, 7 poor2);
// element 0 is unused so that the code reads with the model's own indices.
constexpr int countryCount = 7;
using ByCountry = std::array<double, countryCount + 1>;
// A 7 x 7 table [origin][destination], both by country index 1..7.
using CountryMatrix = std::array<ByCountry, countryCount + 1>;

// Single years of age 0..80; element 80 holds everyone aged 80 and over.
constexpr int oldestCohort = 80;
using Cohorts = std::array<double, oldestCohort + 1>;

struct SectorRecord {
  double foreignShare = 0;     // share 0..1 of `capital` owned by foreign investors
  double newForeignShare = 0;  // this year's foreign inflow as a share of `capital`
  double productivity = 0;     // productivity constant (world value)
  double technology = 0;       // technology level
  double humanCapital = 0;     // human capital (efficiency) per worker
  double labour = 0;           // employment, persons
  double capital = 0;          // capital stock, units of capital
  double resourceInput = 0;    // resource good used as input, units of the good
  double output = 0;           // output, units of the good
  double labourExponent = 0;   // output elasticity of effective labour (world value)
  double capitalExponent = 0;  // output elasticity of capital (world value)
  double resourceExponent = 0; // output elasticity of the resource input (world value)
};

struct CountryRecord {
  std::string name = std::string(10, ' '); // ten characters, blank-filled; the tenth is always blank
  double population = 0;           // persons
  double labourForce = 0;          // pop18to64 + elderlyParticipation x pop65plus, persons
  double totalCapital = 0;         // service.capital + industry.capital + resourceCapital
  double unemploymentRate = 0;     // share 0..1 of the labour force without work
  double averageUnemployment = 0;  // smoothed unemploymentRate
  double previousWage = 0;         // wage paid in the year just ended
  double wageRate = 0;             // wage per worker, current prices
  double rentRate = 0;             // rent per unit of capital, current prices
  double capitalCost = 0;          // cost to create one unit of capital at real factor prices (base prices)
  double realToNominal = 0;        // realGdp / nominalGdp
  double welfare = 0;              // welfare index of the year
  double realGdp = 0;              // GDP at base prices, after foreign-earnings payments and receipts
  double nominalGdp = 0;           // GDP at current world prices, after the same
  double consumption = 0;          // consumption of the year, real
  double interestRate = 0;         // interest (discount) rate, share per year
  double educationShare = 0;       // share of realGdp spent on education
  double savings = 0;              // funds available for investment
  double educationInvestment = 0;  // education spending out of savings this year
  double serviceInvestment = 0;    // investment spending in the service sector
  double industryInvestment = 0;   // investment spending in the industry sector
  double resourceInvestment = 0;   // investment spending in the resource sector
  double explorationSpending = 0;  // spending on resource exploration
  double researchSpending = 0;     // spending on research
  double abatementSpending = 0;    // spending on pollution abatement
  double averageReturn = 0;        // mean return of the domestic investment kinds after allocation
  double fdiIncome = 0;            // investing country: earnings on foreign investment taken home this year, current prices
  double fdiHoldings = 0;          // investing country: its stake in the world stock of foreign direct investment, value
  double fdiConsumptionShare = 0;  // share 0..1 of foreign-investment earnings that is consumed
  double fdiOutflow = 0;           // foreign direct investment sent abroad this year
  double resourceReserve = 0;      // natural resource reserve, a factor of resource output
  double initialResourceReserve = 0; // resourceReserve as read from the input
  double resourceOutput = 0;       // output of the resource sector, units of the good
  double cumulativeDiscoveries = 0;  // sum of all discoveries so far
  double smoothedResearch = 0;     // smoothed researchSpending, never below 1
  std::array<double, 13> educationHistory{};   // [1..12] spending per school-age child, 12 the newest
  std::array<double, 6> discoveryPipeline{};   // [1..5] discoveries under way, 1 matures next
  std::array<double, 11> technologyPipeline{}; // [1..10] technology gains under way, 1 applied next
  ByCountry entryBarrier{};        // [origin] barrier this country raises against migrants from each origin
  ByCountry barrierAbroad{};       // [destination] barrier of each destination toward this country; own element 0
  Cohorts cohort{};                // persons by single year of age 0..80
  ByCountry pastEmigration{};      // [destination] smoothed yearly emigrant flow, persons
  bool isRich = false;             // follows the post-transition fertility rules (set at each review)
  double pop0to5 = 0;              // sum of cohort[0..5]
  double pop6to17 = 0;             // sum of cohort[6..17], school age
  double pop18to64 = 0;            // sum of cohort[18..64], working age
  double pop65plus = 0;            // sum of cohort[65..80]
  double fertility15to19 = 0;      // births per woman and year, ages 15-19
  double fertility20to29 = 0;      // the same, ages 20-29
  double fertility30to34 = 0;      // the same, ages 30-34
  double fertility35to39 = 0;      // the same, ages 35-39
  double fertility40to49 = 0;      // the same, ages 40-49
  double mortality0 = 0;           // yearly death rate at age 0
  double mortality1to4 = 0;        // yearly death rate, ages 1-4
  double mortality5to14 = 0;       // ages 5-14
  double mortality15to29 = 0;      // ages 15-29
  double mortality30to39 = 0;      // ages 30-39
  double mortality40to49 = 0;      // ages 40-49
  double mortality50to59 = 0;      // ages 50-59
  double mortality60to64 = 0;      // ages 60-64
  double mortality65to69 = 0;      // ages 65-69
  double mortality70to74 = 0;      // ages 70-74
  double mortality75to79 = 0;      // ages 75-79
  double mortality80plus = 0;      // ages 80 and over
  double reviewHumanCapital = 0;   // service.humanCapital at the last five-year review
  double reviewInfantMortality = 0; // mortality0 at the last review, before the review changed it
  double reviewIncome = 0;         // smoothedIncome at the last review
  double smoothedIncome = 0;       // smoothed real GDP per head; 0 until year 2
  double elderlyParticipation = 0; // share 0..1 of the population aged 65+ that works
  SectorRecord service;
  SectorRecord industry;
  double resourceForeignShare = 0;    // share 0..1 of resourceCapital owned by foreign investors
  double resourceNewForeignShare = 0; // this year's foreign inflow as a share of resourceCapital
  double resourceProductivity = 0;    // productivity constant of the resource sector (world value)
  double resourceLabour = 0;          // employment in the resource sector, persons
  double resourceCapital = 0;         // capital stock of the resource sector
  double resourceHumanCapital = 0;    // human capital per worker, resource sector
  double resourceTechnology = 0;      // technology level of the resource sector
  double resourceExperience = 0;      // smoothed resource output, never below 1
  double resourceCapitalExponent = 0; // output elasticity of capital, resource sector (world value)
  double resourceLabourExponent = 0;  // output elasticity of effective labour, resource sector (world value)
  double resourceExperienceExponent = 0; // output elasticity of resourceExperience
  double pollution = 0;            // net pollution of the year
  double welfarePollution = 0;     // the pollution that enters welfare
  double abatedPollution = 0;      // part of the year's emissions removed by abatement
  double environmentQuality = 0;   // environmentCapacity - pollution
  double environmentCapacity = 0;  // capacity of the environment
};

// The seven records in country order; element 0 is unused.
using Countries = std::array<CountryRecord, countryCount + 1>;
