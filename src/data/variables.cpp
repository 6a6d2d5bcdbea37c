/*
 * Holds one table that pairs each quantity's name, unit and moment with a function reading it from
 * the model state, and answers questions about that table. The fixed rows come first;
 * makeDictionary appends generated rows for ages and age bands, and dictionary() builds the whole
 * on first use. Both lookups search variables(), so the pointers they return refer to its own
 * elements. The readers check neither moment nor country: VariableCollector does that beforehand,
 * with the row's moment and hasRowFor.
 */
#include "data/variables.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "population/emigration.h"
#include "population/vitalRates.h"
#include "run/worldIndicators.h"
#include "welfare/welfare.h"

namespace {

using namespace reportLayout;
using M = RunMoment;
using S = VariableScope;

// Value readers of country index k: from the whole state `s`, or from the
// record `c` of country k.
#define WORLD(expression) \
  [](const ModelState& s, [[maybe_unused]] int k) -> double { return expression; }
// The lambda captures nothing, so it converts to the plain function pointer in Variable::value.
// The record is bound by reference, which avoids copying a whole country for one number. An
// expression may use s as well as c, as the environmentWeight rows do.
#define COUNTRY(expression)                                  \
  [](const ModelState& s, int k) -> double {                 \
    [[maybe_unused]] const CountryRecord& c = s.countries[k]; \
    return expression;                                       \
  }

// Emigrants from country k to the destination of index d, named `name`.
#define EMIGRATION_TO(name, d)                                                     \
  Variable {                                                                       \
    "emigrationTo." name, persons, "emigrants to " name " this year", S::emigration, "38", \
        M::migrationFlows, &flowFields[d - 1],                                     \
        WORLD(s.flow20to29[k][d] + s.flow30to34[k][d])                             \
  }

// The population of the seven countries, added in their order.
double worldPopulation(const ModelState& s) {
  // Counting starts at 1 because index 0 stands for the world. Floating-point sums depend on the
  // order of the terms, so another order could change the last digits, and the data file writes
  // values at full precision.
  double sum = 0;
  for (int k = 1; k <= countryCount; ++k) sum += s.countries[k].population;
  return sum;
}

// Takes a span so that country lists of different lengths can share one search. An index that is
// in no list, such as 0 for the world, simply gives false.
bool isIn(std::span<const int> countries, int country) {
  return std::find(countries.begin(), countries.end(), country) != countries.end();
}

// The poor index 1..2 of the FDI account for country index 6..7.
constexpr int poorIndex(int k) { return k - countryCount + 2; }

// These unit texts are shared by the rows below, and hasWorldTotal compares against four of them:
// baseMoney, currentMoney, persons and capitalUnits. A row that spells such a unit in its own
// words would lose its world total, so use the constant where it fits.
constexpr std::string_view goodPrice = "world price";
constexpr std::string_view baseMoney = "base prices";
constexpr std::string_view currentMoney = "current prices";
constexpr std::string_view persons = "persons (millions in the example world)";
constexpr std::string_view capitalUnits = "capital units";

// The fields follow the order of Variable: name, unit, meaning, scope, steps, moment, report
// column, reader. The set is left out, so each of these rows gets AgeSet::none. The moment is part
// of a variable's meaning: service.capital and service.capitalAtYearEnd read the same
// c.service.capital, one at stocksEntry and the other at fdiReport. Rows that use WORLD with [k]
// are still values per country; their numbers lie outside the country record. The order of the
// rows is the order of the output, so moving one changes the data file.
const Variable table[] = {
    // ---- World market and world totals.
    {"resourcePrice", goodPrice, "world price of the resource good this year", S::world, "31 (the year before)",
     M::gdpReport,
     &marketFields[0], WORLD(s.prices.resourcePrice)},
    {"servicePrice", goodPrice, "world price of the service good this year", S::world, "31 (the year before)",
     M::gdpReport,
     &marketFields[3], WORLD(s.prices.servicePrice)},
    {"industryPrice", goodPrice, "world price of the industry good this year", S::world, "31 (the year before)",
     M::gdpReport,
     &marketFields[6], WORLD(s.prices.industryPrice)},
    {"resourceSupply", "units of the resource good", "world supply of the resource good",
     S::world, "18", M::gdpReport, &marketFields[1], WORLD(s.balances.resourceSupply)},
    {"resourceDemand", "units of the resource good", "world demand for the resource good",
     S::world, "18", M::gdpReport, &marketFields[2], WORLD(s.balances.resourceDemand)},
    {"serviceSupply", "units of the service good", "world supply of the service good", S::world,
     "18", M::gdpReport, &marketFields[4], WORLD(s.balances.serviceSupply)},
    {"serviceDemand", "units of the service good", "world demand for the service good", S::world,
     "18", M::gdpReport, &marketFields[5], WORLD(s.balances.serviceDemand)},
    {"industrySupply", "units of the industry good", "world supply of the industry good",
     S::world, "18", M::gdpReport, &marketFields[7], WORLD(s.balances.industrySupply)},
    {"industryDemand", "units of the industry good", "world demand for the industry good",
     S::world, "18", M::gdpReport, &marketFields[8], WORLD(s.balances.industryDemand)},
    {"worldPollution", "pollution units", "pollution of the seven countries together",
     S::world, "20", M::welfareReport, &welfareFields[0], WORLD(worldPollution(s.pollutionByCountry))},
    {"fdiStock", baseMoney,
     "outstanding value of foreign direct investment, after this year's placements", S::world,
     "7, 8, 16", M::fdiReport, nullptr, WORLD(s.fdiAccount.stock)},

    // ---- Labour market and factor prices of the year.
    {"labourForce", persons, "labour force this year's labour market clears against",
     S::countries, "35, 38 (the year before)", M::pricesReport, nullptr, COUNTRY(c.labourForce)},
    {"service.labour", persons, "employment in the service sector", S::countries,
     "2", M::pricesReport, nullptr, COUNTRY(c.service.labour)},
    {"industry.labour", persons, "employment in the industry sector", S::countries,
     "2", M::pricesReport, nullptr, COUNTRY(c.industry.labour)},
    {"resourceLabour", persons, "employment in the resource sector", S::countries,
     "2", M::pricesReport, nullptr, COUNTRY(c.resourceLabour)},
    {"unemploymentRate", "share", "share of the labour force without work", S::countries,
     "2", M::pricesReport, &pricesFields[3], COUNTRY(c.unemploymentRate)},
    {"wageRate", "current prices per worker", "wage per worker found by this year's labour market",
     S::countries, "2", M::pricesReport, &pricesFields[0], COUNTRY(c.wageRate)},
    {"rentRate", "current prices per unit of capital", "rent per unit of capital", S::countries,
     "25 (the year before; 5 in year 1)", M::pricesReport, &pricesFields[1], COUNTRY(c.rentRate)},
    {"capitalCost", "base prices per unit of capital",
     "cost to create one unit of capital at real factor prices, as last year's capital step "
     "computed it (0 in year 1)",
     S::countries, "25 (the year before)", M::pricesReport, &pricesFields[2], COUNTRY(c.capitalCost)},
    {"interestRate", "share per year", "interest (discount) rate in effect this year",
     S::countries, "33 (the year before, from year 5)", M::pricesReport, nullptr, COUNTRY(c.interestRate)},

    // ---- Output and national accounts.
    {"service.output", "units of the service good", "output of the service sector",
     S::countries, "4", M::gdpReport, &gdpFields[1], COUNTRY(c.service.output)},
    {"industry.output", "units of the industry good", "output of the industry sector",
     S::countries, "4", M::gdpReport, &gdpFields[2], COUNTRY(c.industry.output)},
    {"resourceOutput", "units of the resource good", "output of the resource sector",
     S::countries, "3", M::gdpReport, &gdpFields[3], COUNTRY(c.resourceOutput)},
    {"resourceUsed", "units of the resource good",
     "resource good used by the service and industry sectors", S::countries, "4", M::gdpReport,
     &gdpFields[4], COUNTRY(c.service.resourceInput + c.industry.resourceInput)},
    {"realGdp", baseMoney, "GDP after the payments and receipts of foreign-investment earnings",
     S::countries, "5, 7, 8", M::pricesReport, nullptr, COUNTRY(c.realGdp)},
    {"nominalGdp", currentMoney, "the same GDP at this year's world prices", S::countries,
     "5, 7, 8", M::pricesReport, nullptr, COUNTRY(c.nominalGdp)},
    {"gdpPerHead", "base prices per person", "realGdp / population", S::countries,
     "5, 7, 8", M::gdpReport, &gdpFields[0], COUNTRY(c.realGdp / c.population)},
    {"smoothedIncome", "base prices per person",
     "smoothed real GDP per head (0 in year 1)", S::countries, "9", M::pricesReport, nullptr,
     COUNTRY(c.smoothedIncome)},

    // ---- Saving and investment.
    {"educationShare", "share of real GDP", "share of realGdp spent on education this year", S::countries,
     "30 (the year before, from year 5)", M::investmentReports, nullptr, COUNTRY(c.educationShare)},
    {"savings", baseMoney,
     "savings left for domestic investment, after foreign investment and the year's cuts",
     S::countries, "14, 16", M::investmentReports, &investmentFields[7], COUNTRY(c.savings)},
    {"savingsRate", "share", "savings / realGdp", S::countries, "14, 16", M::investmentReports,
     &investmentFields[8], COUNTRY(c.savings / c.realGdp)},
    {"serviceInvestment", baseMoney, "investment in the service sector", S::countries,
     "16", M::investmentReports, &investmentFields[0], COUNTRY(c.serviceInvestment)},
    {"industryInvestment", baseMoney, "investment in the industry sector", S::countries,
     "16", M::investmentReports, &investmentFields[1], COUNTRY(c.industryInvestment)},
    {"resourceInvestment", baseMoney, "investment in the resource sector", S::countries,
     "16", M::investmentReports, &investmentFields[2], COUNTRY(c.resourceInvestment)},
    {"educationInvestment", baseMoney,
     "education spending out of savings, on top of schoolingSpending", S::countries,
     "16", M::investmentReports, &investmentFields[3], COUNTRY(c.educationInvestment)},
    {"schoolingSpending", baseMoney,
     "schooling paid out of GDP, realGdp x educationShare; spending per school-age child is "
     "(schoolingSpending + educationInvestment) / pop6to17",
     S::countries, "14", M::investmentReports, nullptr, COUNTRY(c.realGdp * c.educationShare)},
    {"explorationSpending", baseMoney, "spending on resource exploration", S::countries,
     "16", M::investmentReports, &investmentFields[4], COUNTRY(c.explorationSpending)},
    {"researchSpending", baseMoney, "spending on research", S::countries, "16", M::investmentReports,
     &investmentFields[5], COUNTRY(c.researchSpending)},
    {"abatementSpending", baseMoney, "spending on pollution abatement", S::countries,
     "16", M::investmentReports, &investmentFields[6], COUNTRY(c.abatementSpending)},
    {"averageReturn", "share", "mean rate of return of the domestic investment kinds",
     S::countries, "16", M::investmentReports, nullptr, COUNTRY(c.averageReturn)},

    // ---- Consumption, pollution and welfare.
    {"consumption", baseMoney, "consumption of the year", S::countries, "14, 16", M::welfareReport,
     nullptr, COUNTRY(c.consumption)},
    {"consumptionPerHead", "base prices per person", "consumption / population",
     S::countries, "14, 16", M::welfareReport, &welfareFields[4], COUNTRY(c.consumption / c.population)},
    {"pollution", "pollution units", "net pollution of the year, as it enters welfare",
     S::countries, "20", M::welfareReport, &welfareFields[1], COUNTRY(c.welfarePollution)},
    {"abatedPollution", "pollution units", "part of the year's emissions removed by abatement",
     S::countries, "20", M::welfareReport, nullptr, COUNTRY(c.abatedPollution)},
    {"environmentQuality", "pollution units", "environment capacity less pollution",
     S::countries, "21", M::welfareReport, &welfareFields[2], COUNTRY(c.environmentQuality)},
    {"environmentWeight", "share", "weight a of environment quality in welfare", S::countries,
     "21", M::welfareReport, &welfareFields[3],
     COUNTRY(environmentWeight(s.welfareIncomeBase, c.smoothedIncome))},
    {"consumptionWeight", "share", "weight 1 - a of consumption per head in welfare",
     S::countries, "21", M::welfareReport, &welfareFields[5],
     COUNTRY(1 - environmentWeight(s.welfareIncomeBase, c.smoothedIncome))},
    {"welfare", "index", "welfare index of the year", S::countries, "21", M::welfareReport,
     &welfareFields[6], COUNTRY(c.welfare)},

    // ---- Stocks when the year's investment is decided: after this year's
    // depreciation, before this year's investment.
    {"service.capital", capitalUnits, "capital of the service sector, after depreciation, before investment",
     S::countries, "15", M::stocksEntry, &stocksFields[0], COUNTRY(c.service.capital)},
    {"industry.capital", capitalUnits, "capital of the industry sector, after depreciation, before investment",
     S::countries, "15", M::stocksEntry, &stocksFields[1], COUNTRY(c.industry.capital)},
    {"resourceCapital", capitalUnits, "capital of the resource sector, after depreciation, before investment",
     S::countries, "15", M::stocksEntry, &stocksFields[2], COUNTRY(c.resourceCapital)},
    {"humanCapital", "efficiency per worker", "human capital per worker (the same in every sector)", S::countries,
     "30, 38 (the year before)", M::stocksEntry, &stocksFields[3], COUNTRY(c.service.humanCapital)},
    {"resourceReserve", "reserve units", "natural resource reserve", S::countries,
     "19 (the year before)", M::stocksEntry, &stocksFields[4], COUNTRY(c.resourceReserve)},
    {"service.technology", "level", "technology level of the service sector", S::countries,
     "27, 28 (the year before)", M::stocksEntry, &stocksFields[5], COUNTRY(c.service.technology)},
    {"industry.technology", "level", "technology level of the industry sector", S::countries,
     "27, 28 (the year before)", M::stocksEntry, nullptr, COUNTRY(c.industry.technology)},
    {"resourceTechnology", "level", "technology level of the resource sector", S::countries,
     "27, 28 (the year before)", M::stocksEntry, nullptr, COUNTRY(c.resourceTechnology)},

    // ---- Stocks at the end of the year, after the year's investment and
    // foreign capital.
    {"service.capitalAtYearEnd", capitalUnits, "capital of the service sector at the end of the year",
     S::countries, "25, 26", M::fdiReport, &fdiCapitalFields[3], COUNTRY(c.service.capital)},
    {"industry.capitalAtYearEnd", capitalUnits, "capital of the industry sector at the end of the year",
     S::countries, "25, 26", M::fdiReport, &fdiCapitalFields[4], COUNTRY(c.industry.capital)},
    {"resourceCapitalAtYearEnd", capitalUnits, "capital of the resource sector at the end of the year",
     S::countries, "25, 26", M::fdiReport, &fdiCapitalFields[5], COUNTRY(c.resourceCapital)},
    {"totalCapitalAtYearEnd", capitalUnits, "capital of the three sectors at the end of the year",
     S::countries, "25, 26", M::fdiReport, nullptr, COUNTRY(c.totalCapital)},

    // ---- Foreign direct investment.
    {"fdiOutflow", baseMoney, "foreign direct investment sent abroad this year", S::investors,
     "16", M::investmentReports, nullptr, COUNTRY(c.fdiOutflow)},
    {"fdiSourceShare", "share", "the country's share of the world stock of foreign investment",
     S::investors, "16", M::fdiReport, &fdiSourceFields[0], WORLD(s.fdiAccount.sourceShare[k])},
    {"fdiHoldings", baseMoney, "the country's stake in the world stock of foreign investment",
     S::investors, "8", M::pricesReport, nullptr, COUNTRY(c.fdiHoldings)},
    {"fdiIncome", currentMoney, "earnings on foreign investment taken home this year",
     S::investors, "8", M::pricesReport, nullptr, COUNTRY(c.fdiIncome)},
    {"service.fdiInflow", baseMoney, "foreign investment placed in the service sector this year",
     S::poor, "16", M::fdiReport, &fdiInflowFields[0],
     WORLD(s.fdiAccount.serviceInflow[poorIndex(k)])},
    {"industry.fdiInflow", baseMoney, "foreign investment placed in the industry sector this year",
     S::poor, "16", M::fdiReport, &fdiInflowFields[1],
     WORLD(s.fdiAccount.industryInflow[poorIndex(k)])},
    {"resourceFdiInflow", baseMoney, "foreign investment placed in the resource sector this year",
     S::poor, "16", M::fdiReport, &fdiInflowFields[2],
     WORLD(s.fdiAccount.resourceInflow[poorIndex(k)])},
    {"service.foreignShare", "share", "share of the service capital owned abroad, at the end of the year",
     S::poor, "25, 26", M::fdiReport, &fdiCapitalFields[0], COUNTRY(c.service.foreignShare)},
    {"industry.foreignShare", "share", "share of the industry capital owned abroad, at the end of the year",
     S::poor, "25, 26", M::fdiReport, &fdiCapitalFields[1], COUNTRY(c.industry.foreignShare)},
    {"resourceForeignShare", "share", "share of the resource capital owned abroad, at the end of the year",
     S::poor, "25, 26", M::fdiReport, &fdiCapitalFields[2], COUNTRY(c.resourceForeignShare)},
    {"service.foreignCapital", capitalUnits, "service capital owned abroad, at the end of the year",
     S::poor, "26", M::fdiReport, nullptr, COUNTRY(c.service.foreignShare * c.service.capital)},
    {"industry.foreignCapital", capitalUnits, "industry capital owned abroad, at the end of the year",
     S::poor, "26", M::fdiReport, nullptr, COUNTRY(c.industry.foreignShare * c.industry.capital)},
    {"resourceForeignCapital", capitalUnits, "resource capital owned abroad, at the end of the year",
     S::poor, "26", M::fdiReport, nullptr, COUNTRY(c.resourceForeignShare * c.resourceCapital)},

    // ---- Population, after the year's demography and before migration.
    {"population", persons, "total population", S::countries, "35", M::populationReport,
     &populationFields[0], COUNTRY(c.population)},
    {"worldPopulation", persons, "population of the seven countries together", S::world,
     "35", M::populationReport, nullptr, WORLD(worldPopulation(s))},
    {"pop0to5", persons, "population aged 0-5", S::countries, "35", M::populationReport,
     &populationFields[1], COUNTRY(c.pop0to5)},
    {"pop6to17", persons, "population aged 6-17 (school age)", S::countries,
     "35", M::populationReport, &populationFields[2], COUNTRY(c.pop6to17)},
    {"pop18to64", persons, "population aged 18-64 (working age)", S::countries,
     "35", M::populationReport, &populationFields[3], COUNTRY(c.pop18to64)},
    {"pop65plus", persons, "population aged 65 and over", S::countries, "35", M::populationReport,
     &populationFields[4], COUNTRY(c.pop65plus)},
    {"totalFertility", "children per woman",
     "total fertility after the five-year review (review years 5, 10, ..., 100 only)",
     S::countries, "37", M::vitalRatesReview, &fertilityFields[0], COUNTRY(totalFertility(c))},

    // ---- Emigration of young adults (ages 20-34), from year 5 on.
    {"relativeWage", "ratio", "expected wage of the comparison countries over the own",
     S::emigration, "38", M::emigrationRates, &emigrationFields[1], WORLD(relativeWage(s, k))},
    {"unflooredEmigrationRate", "share per year", "0.15 (1 - relativeWage^-0.7), before the floor at 0",
     S::emigration, "38", M::emigrationRates, &emigrationFields[0],
     WORLD(unflooredEmigrationRate(relativeWage(s, k)))},
    {"emigrationRate", "share per year", "share of the ages 20-34 that emigrates this year",
     S::emigration, "38", M::emigrationRates, nullptr, WORLD(s.emigrationRate[k])},
    EMIGRATION_TO("rich1", 1),
    EMIGRATION_TO("rich2", 2),
    EMIGRATION_TO("middle1", 3),
    EMIGRATION_TO("middle2", 4),
    EMIGRATION_TO("middle3", 5),
    EMIGRATION_TO("poor1", 6),
    EMIGRATION_TO("poor2", 7),
};

#undef WORLD
#undef EMIGRATION_TO
#undef COUNTRY

// ---- The optional sets: the cohorts after the year's demography, before
// migration, when `population` is taken.

using ValueOf = double (*)(const ModelState&, int);

// The persons of country k aged first .. last (oldestCohort: 80 and over).
template <size_t first, size_t last>
double cohortTotal(const ModelState& s, int k) {
  // Both bounds are included. With first equal to last the loop does not run and the result is
  // that one cohort unchanged; cohortTotal<10, 14> adds five cohorts, youngest first. The bounds
  // are template arguments because a reader receives just the state and the country.
  const Cohorts& cohort = s.countries[k].cohort;
  double sum = cohort[first];
  for (size_t age = first + 1; age <= last; ++age) sum += cohort[age];
  return sum;
}

// With oldestCohort at 80 this is 80 / 5 + 1 = 17: sixteen full bands and the open one. It relies
// on oldestCohort being a multiple of 5, since makeDictionary recognises the open band by its
// first age being equal to oldestCohort.
constexpr size_t bandCount = oldestCohort / 5 + 1;  // 0-4 .. 75-79, 80+

// Expands an index sequence into one reader for each age, so that the array index is the age
// itself. Each entry is a separate function with its age built in, which fits the plain pointer in
// Variable::value.
template <size_t... age>
constexpr std::array<ValueOf, sizeof...(age)> singleYearValues(std::index_sequence<age...>) {
  return {&cohortTotal<age, age>...};
}
template <size_t... band>
constexpr std::array<ValueOf, sizeof...(band)> bandValues(std::index_sequence<band...>) {
  // Band 3 becomes cohortTotal<15, 19>. For band 16 the upper bound would be 84, past the last
  // cohort, so min brings it back to 80 and the band holds the open cohort alone.
  return {&cohortTotal<5 * band, std::min<size_t>(5 * band + 4, oldestCohort)>...};
}

// The standard table followed by the two optional sets, whose names are
// kept in `names` (written once, without an allocation for each).
struct Dictionary {
  // With oldestCohort at 80 the generated names take 1621 characters: 1287 for the 81 single ages
  // and 334 for the 17 bands. Nothing checks the bound while writing, so a longer prefix or
  // another set needs this sum done again.
  std::array<char, 2048> names{};
  // The fixed rows, then the single ages, then the bands; variables() shows this vector as it
  // stands.
  std::vector<Variable> all;
};

// One text serves all the ages, because the name already carries the age and a separate sentence
// for each would have to be built and stored.
constexpr std::string_view singleYearMeaning =
    "persons of the single year of age the name gives (80+: aged 80 and over)";
constexpr std::string_view bandMeaning =
    "persons of the five-year band of age the name gives (80+: aged 80 and over)";

// Copies the fixed table, then writes the generated names one after another into the character
// buffer, adding a row as soon as its name is complete. The lambdas share the write position, so
// the order of their calls decides which characters belong to which name.
Dictionary makeDictionary() {
  Dictionary d;
  // The sequence length is oldestCohort + 1 because the ages run from 0 to oldestCohort inclusive,
  // which makes 81 readers when it is 80.
  const auto single = singleYearValues(std::make_index_sequence<oldestCohort + 1>());
  const auto bands = bandValues(std::make_index_sequence<bandCount>());
  // Room for all three groups at once, so the 98 rows added below cause no reallocation.
  d.all.reserve(std::size(table) + single.size() + bands.size());
  d.all.assign(std::begin(table), std::end(table));
  // The next free character. It runs on through both loops and is not set back, so the second
  // set's names follow the first's, with no separator or terminating zero between them.
  char* at = d.names.data();
  // std::copy returns the position after the last character written, which becomes the new write
  // position.
  auto put = [&at](std::string_view text) { at = std::copy(text.begin(), text.end(), at); };
  auto putNumber = [&at](int age) {  // 0 .. 99
    // The tens digit is written just when there is one: 7 gives "7" and 42 gives "4" then "2".
    // From 100 on, age / 10 would no longer be a single digit and the character would be wrong.
    if (age >= 10) *at++ = static_cast<char>('0' + age / 10);
    *at++ = static_cast<char>('0' + age % 10);
  };
  // Call it after the whole name has been put: the length is the distance from begin to the
  // current write position, so text put later would be missing from the name.
  auto add = [&](const char* begin, std::string_view meaning, ValueOf value, AgeSet set) {
    // The unit persons gives these rows a world total in hasWorldTotal. The moment is the one
    // population uses, so the ages and the total describe the same state. With no report column,
    // variableOfReportField does not find them.
    d.all.push_back(Variable{std::string_view(begin, static_cast<size_t>(at - begin)), persons,
                             meaning, S::countries, "35", M::populationReport, nullptr, value, set});
  };
  // The bound is inclusive, so the last pass adds the open cohort, whose name ends in "80+" rather
  // than in a plain number.
  for (int age = 0; age <= oldestCohort; ++age) {
    // Remembers where this name starts before anything is put; add needs it to measure the name.
    const char* begin = at;
    put("populationAge.");
    if (age == oldestCohort) {
      put("80+");
    } else {
      putNumber(age);
    }
    // The reader is picked by the same age that was just written into the name, which keeps name
    // and value together.
    add(begin, singleYearMeaning, single[static_cast<size_t>(age)], AgeSet::singleYears);
  }
  // Band 3 starts at 15 and is named "populationBand.15-19"; band 0 is "populationBand.0-4". These
  // limits are the ones bandValues uses for its readers, so a change of band width has to be made
  // in both places and in bandCount.
  for (size_t band = 0; band < bandCount; ++band) {
    const char* begin = at;
    const int first = static_cast<int>(5 * band);
    put("populationBand.");
    // True for the last band alone: 5 * 16 = 80. Without this case it would be named "80-84"
    // although it holds everyone aged 80 and over.
    if (first == oldestCohort) {
      put("80+");
    } else {
      putNumber(first);
      put("-");
      putNumber(first + 4);
    }
    add(begin, bandMeaning, bands[band], AgeSet::fiveYearBands);
  }
  return d;
}

// Made once; never changed after.
const Dictionary& dictionary() {
  // A local static is initialised on the first call, and the language makes sure this happens once
  // even when several threads arrive together. Because the vector does not change afterwards,
  // pointers to its elements, such as those VariableCollector keeps, stay valid while the program
  // runs.
  static const Dictionary made = makeDictionary();
  return made;
}

}  // namespace

// A view, not a copy, with the elements next to each other in memory. VariableCollector depends on
// that when it subtracts variables().data() from a found pointer to get an index.
std::span<const Variable> variables() { return dictionary().all; }

// The standard rows pass whatever is asked for. AgeSet::fiveYearBands adds the bands but not the
// single ages, and AgeSet::none adds nothing, since both tests then come to the same.
bool inSelection(const Variable& variable, AgeSet ages) {
  return variable.set == AgeSet::none || variable.set == ages;
}

// The one place where the words are spelled; ageSetOfWord compares against what this returns, so
// the two directions cannot drift apart.
std::string_view ageSetWord(AgeSet set) {
  switch (set) {
    case AgeSet::none: return "";
    case AgeSet::singleYears: return "single";
    case AgeSet::fiveYearBands: return "five-year";
  }
  // Reached just for a value that is none of the enumerators; it gives the same empty word as
  // none.
  return "";
}

// Tries each optional set in turn and compares the whole word, case included. AgeSet::none is not
// in the list, so an empty word gives nullopt instead of none. A new set has to be added here as
// well as in ageSetWord.
std::optional<AgeSet> ageSetOfWord(std::string_view word) {
  for (AgeSet set : {AgeSet::singleYears, AgeSet::fiveYearBands}) {
    if (word == ageSetWord(set)) return set;
  }
  return std::nullopt;
}

// A linear search for the exact name, case included. The result points into the table itself, so
// callers may compare it with other pointers or turn it into an index, and must not delete it.
const Variable* findVariable(std::string_view name) {
  for (const Variable& variable : variables()) {
    if (variable.name == name) return &variable;
  }
  return nullptr;
}

// Compares addresses, not contents: the argument has to be the very element of a layout array that
// the table points to, such as stocksFields[5] for service.technology. A copy of that field finds
// nothing. Rows whose reportColumn is nullptr cannot match, since a reference has a real address.
const Variable* variableOfReportField(const FieldLayout& field) {
  for (const Variable& variable : variables()) {
    if (variable.reportColumn == &field) return &variable;
  }
  return nullptr;
}

// This is what keeps readers away from countries they have no value for. The constructor of
// VariableCollector asks it for every index from 0 to countryCount and records just the pairs that
// pass; poorIndex, for instance, gives its 1..2 just for countries 6 and 7.
bool hasRowFor(VariableScope scope, int country) {
  switch (scope) {
    // A world variable has its single row under index 0, so it is read once at its moment and not
    // once for each country.
    case S::world: return country == 0;
    case S::countries: return isIn(allCountries, country);
    case S::investors: return isIn(investingCountries, country);
    case S::poor: return isIn(poorCountries, country);
    case S::emigration: return isIn(migrationOrigins, country);
  }
  // For a value outside the enumerators: no rows at all.
  return false;
}

// Decides from the unit, with two exceptions by name. The scope is not looked at, so
// worldPopulation, counted in persons, gives true although it is a world variable already.
bool hasWorldTotal(const Variable& variable) {
  // Amounts add up; prices, shares, rates, levels and amounts per person do not.
  const std::string_view unit = variable.unit;
  // The whole text has to match. That lets "base prices" through but not "base prices per person",
  // so savings has a total and gdpPerHead has none.
  if (unit == persons || unit == capitalUnits || unit == baseMoney || unit == currentMoney) return true;
  // The prefix covers the resource, service and industry goods in one test. It does not match
  // "reserve units", so resourceReserve gives false.
  if (unit.starts_with("units of the ")) return true;
  // The unit cannot decide here: environmentQuality is in "pollution units" too and gets no total,
  // so the two amounts that do add up are named. Renaming either row in the table means changing
  // it here.
  return variable.name == "pollution" || variable.name == "abatedPollution";
}

// Anything that is neither rich nor middle comes out as "poor", including 0 for the world or an
// index past 7, so the caller has to pass a country from 1 to 7.
std::string_view incomeGroup(int country) {
  if (isIn(richCountries, country)) return "rich";
  if (isIn(middleCountries, country)) return "middle";
  return "poor";
}
