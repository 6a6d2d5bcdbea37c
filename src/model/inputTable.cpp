/*
 * Describes every input of the run as data: where it stands in its section, its name and unit, its
 * range, how long the run uses it, and what it means. Each section has one table, and inputsOf,
 * linesOf and fileOf give the table, the line count and the file name for a section. A row's index
 * in its table is also the index of its value in SectionValues and of its accessors in
 * inputFields.cpp. Rows therefore stand in the order in which the values are read, and moving one
 * changes which number of the file it receives.
 */
#include "model/inputTable.h"

#include "model/inputFile.h"

namespace {

// Each row gives two of these flags after its limits, the lower end first. An open end leaves the
// limit itself out and a closed one takes it in: 0, 1, closed, open admits 0 and 0.99 but not 1,
// while 0, unbounded, open, open asks for a number above 0.
constexpr bool open = true;
constexpr bool closed = false;

// The values read only at the start or set by the model every year, and
// what the model puts in their place.
constexpr InputUse keptName = readUntil(1, "a country keeps the name it starts with");
// The 0 says that not even year 1 runs on the input: the marginal product of capital replaces it
// before its first use. A change made in a later year still counts for the steps of that one year,
// until the model sets the rent again at its end.
constexpr InputUse rentFromCapital =
    setYearlyAfter(0, "the model sets it every year from the marginal product of capital");
// The 5 is the last year whose investment decisions use the input. The model first sets the rate
// at the end of year 5, so year 6 is the first to run on a rate derived from income.
constexpr InputUse rateFromIncome = setYearlyAfter(5, "the model sets it every year from income per head");
// Shared by the population total and the age shares, which only mean something together: the total
// times a share gives the persons of an age group. Once the cohorts exist, changing either would
// have no effect on them.
constexpr InputUse splitAtStart =
    readUntil(1, "the start splits it into cohorts, and the cohorts are the population from then on");

}  // namespace

const std::array<InputDefinition, worldInput::count> worldInputs = {{
    {1, "industry.productivity", "output per unit of inputs", 0, unbounded, open, open, lever,
     "Constant factor of industry output in every country (the same for all seven)."},
    {1, "service.productivity", "output per unit of inputs", 0, unbounded, open, open, lever,
     "Constant factor of service output in every country."},
    {1, "resourceProductivity", "output per unit of inputs", 0, unbounded, open, open, lever,
     "Constant factor of resource output in every country; resource output also scales with "
     "the reserve, so the example world's value is small."},
    {2, "industry.labourExponent", "elasticity", 0, 1, open, open, lever,
     "Output elasticity of effective labour (human capital times workers) in industry; with "
     "world.industry.resourceExponent it must stay below 1, since labour demand divides by "
     "1 minus their sum."},
    {2, "industry.capitalExponent", "elasticity", 0, 1, open, open, lever,
     "Output elasticity of capital in industry; also sets the rent capital earns there and so "
     "the return of industry investment."},
    {2, "industry.resourceExponent", "elasticity", 0, 1, closed, open, lever,
     "Output elasticity of the resource good used as input in industry; sets industry's "
     "demand for the resource."},
    {3, "service.labourExponent", "elasticity", 0, 1, open, open, lever,
     "Output elasticity of effective labour in services; with world.service.resourceExponent "
     "it must stay below 1."},
    {3, "service.capitalExponent", "elasticity", 0, 1, open, open, lever,
     "Output elasticity of capital in services."},
    {3, "service.resourceExponent", "elasticity", 0, 1, closed, open, lever,
     "Output elasticity of the resource input in services."},
    {4, "resourceLabourExponent", "elasticity", 0, 1, open, open, lever,
     "Output elasticity of effective labour in the resource sector; must stay below 1 (labour "
     "demand divides by 1 minus it)."},
    {4, "resourceCapitalExponent", "elasticity", 0, 1, open, open, lever,
     "Output elasticity of capital in the resource sector."},
    {6, "servicePrice", "world price", 0, unbounded, open, open, evolved,
     "World price of the service good in year 1; also the first base price of real GDP. "
     "Prices then move each year with world excess demand."},
    {6, "industryPrice", "world price", 0, unbounded, open, open, evolved,
     "World price of the industry good in year 1; also its first base price."},
    {6, "resourcePrice", "world price", 0, unbounded, open, open, evolved,
     "World price of the resource good in year 1; also its first base price."},
    {7, "depreciationRate", "share per year", 0, 1, open, open, lever,
     "Share of every capital stock (domestic and foreign-owned) lost each year; also sets how "
     "many years of returns an investment is valued over: trunc(1 / rate) for domestic "
     "capital (14 years at the example world's 0.07), the same but at most 12 for foreign "
     "investment; a rate above 1 makes every capital investment worthless."},
}};

const std::array<InputDefinition, countryInput::count> countryInputs = {{
    {1, "name", "text", 1, longestCountryName, closed, closed, keptName,
     "The country's name, at most nine characters (a longer one is cut); shown in the console "
     "and poprates.txt. The section is read by its position whatever the name says.",
     true},
    {2, "technology", "level (rich1 = 1 in the example world)", 0, unbounded, open, open, evolved,
     "Technology level of both goods sectors at the start (the record's service.technology "
     "and industry.technology); grows with research and, in the poor countries, with foreign "
     "investment. middle2's value also sets the world's technology diffusion coefficient."},
    {2, "resourceTechnology", "level", 0, unbounded, open, open, evolved,
     "Technology level of the resource sector at the start; a factor of resource output and of "
     "the productivity of exploration."},
    {2, "humanCapital", "efficiency per worker", 0, unbounded, open, open, evolved,
     "Human capital per worker of all three sectors at the start (the record's "
     "service.humanCapital); renewed each year by the cohort entering working age. The values "
     "of rich1, middle1 and poor1 are also the levels that the education benchmarks of the "
     "rich, middle and poor groups map to."},
    {2, "resourceReserve", "reserve units", 0, unbounded, open, open, evolved,
     "Natural resource reserve, a factor of resource output; grows by discoveries, which "
     "become scarcer as they approach this starting reserve."},
    {2, "resourceExperience", "output units", 1, unbounded, closed, open, evolved,
     "Experience of the resource sector: a factor of its output (to the power of "
     "resourceExperienceExponent), then each year a smoothed resource output, never below 1."},
    {2, "resourceExperienceExponent", "elasticity", 0, 1, closed, open, lever,
     "Output elasticity of resource experience: how much past resource output raises today's."},
    {3, "wageRate", "current prices per worker", 0, unbounded, open, open, evolved,
     "Wage offer where the year-1 labour market search starts; the search raises it in 5 % "
     "steps until the demand for labour no longer exceeds the labour force, so a value that "
     "is too high leaves unemployment."},
    {3, "rentRate", "current prices per unit of capital", 0, unbounded, closed, open, rentFromCapital,
     "Rent per unit of capital; replaced in year 1 by the marginal product of capital before "
     "anything uses it, so its value does not matter. The model sets it again at the end of "
     "every year; a change from a later year is the rent of that year's steps (foreign "
     "investors' earnings, the investment plans, exploration, the cost of new capital): a "
     "one-year shock."},
    {4, "service.capital", "capital units", 0, unbounded, open, open, evolved,
     "Capital stock of the service sector at the start."},
    {4, "industry.capital", "capital units", 0, unbounded, open, open, evolved,
     "Capital stock of the industry sector at the start."},
    {4, "resourceCapital", "capital units", 0, unbounded, open, open, evolved,
     "Capital stock of the resource sector at the start."},
    {5, "educationShare", "share of real GDP", 0, 1, closed, open, lever,
     "Share of real GDP spent each year on schooling, taken from savings. Spending per "
     "school-age child sets the skill of the cohort entering working age, measured against "
     "benchmarks fixed from each group's own spending in years 1-5, which this share raises: "
     "raising every country's share lowers long-run human capital in the example world "
     "(fewer savings, a higher yardstick), raising poor1's alone raises its own. From year 5 "
     "it is raised to 0.055 once income per head reaches the rich leader's."},
    {5, "interestRate", "share per year", 0, 1, open, open, rateFromIncome,
     "Discount rate of the country's investment decisions in years 1 to 5; at the end of year "
     "5 and of every later year the model sets it from income per head (0.11 for the poorest "
     "down to 0.05 for the rich). A change from year 6 or later is the rate of that year's "
     "investment decisions only: a one-year shock."},
    {5, "environmentCapacity", "pollution units", 0, unbounded, open, open, lever,
     "Capacity of the environment: environment quality in welfare is this capacity minus the "
     "year's pollution, so a small capacity makes pollution, and abatement, weigh more."},
}};

namespace {

constexpr const char* fertilityMeaning =
    "Births per woman and year at these ages (women are half of each cohort); reviewed every "
    "fifth year with the growth of human capital, income and infant mortality.";
// Used by the four rows from 60 to 79. They are starting states, since the reviews move the rate
// away from the input.
constexpr const char* reviewedMortality =
    "Yearly death rate at these ages; at every fifth-year review it falls by a fixed step "
    "and more as income per head grows.";
// Used by the five rows from 5 to 59. They are levers rather than starting states: the model never
// writes these rates, so the input stays in force until something else changes it.
constexpr const char* fixedMortality =
    "Yearly death rate at these ages; never changed during the run.";
// A share of 0.08 for ages 1-4 puts 0.02 of the population into each of the four single years.
// Nothing rescales the shares: if they add up to 0.98, a population of 100 starts with 98 in its
// cohorts, and the first population step then makes 98 the total. The group of 80 and over has its
// own text because it is one cohort and is not spread.
constexpr const char* ageShareMeaning =
    "Share of the starting population at these ages, spread evenly over the single years; "
    "the eighteen shares should add up to 1 (they are used as given).";

}  // namespace

const std::array<InputDefinition, populationInput::count> populationInputs = {{
    {5, "population", "persons (millions in the example world)", 0, unbounded, open, open, splitAtStart,
     "Total population at the start, split into single years of age by the age shares; the "
     "first year's population step replaces it by the sum of the cohorts."},
    {5, "elderlyParticipation", "share", 0, 1, closed, closed, lever,
     "Share of the population aged 65 and over that works: the weight with which they count "
     "in the labour force."},
    {5, "fertility.15-19", "births per woman and year", 0, 1, closed, closed, evolved, fertilityMeaning},
    {5, "fertility.20-29", "births per woman and year", 0, 1, closed, closed, evolved, fertilityMeaning},
    {5, "fertility.30-34", "births per woman and year", 0, 1, closed, closed, evolved, fertilityMeaning},
    {5, "fertility.35-39", "births per woman and year", 0, 1, closed, closed, evolved, fertilityMeaning},
    {5, "fertility.40-49", "births per woman and year", 0, 1, closed, closed, evolved, fertilityMeaning},
    {6, "mortality.0", "deaths per person and year", 0, 1, closed, closed, evolved,
     "Yearly death rate in the first year of life; reviewed every fifth year. Above rich1's "
     "input value it falls with human capital, income and a fixed step, but not below that "
     "value; at or below it (rich1 always) it falls by exp(-0.95125 / year) at every review "
     "and so goes below it. Its fall lowers fertility at the review."},
    {6, "mortality.1-4", "deaths per person and year", 0, 1, closed, closed, evolved,
     "Yearly death rate at ages 1-4; reviewed every fifth year. Above rich1's input value it "
     "falls with human capital, income and a fixed step, but not below exp(-0.21705) times "
     "that value; at or below it (rich1 always) it falls by exp(-1.08525 / year) at every "
     "review and so goes below it."},
    {6, "mortality.5-14", "deaths per person and year", 0, 1, closed, closed, lever, fixedMortality},
    {6, "mortality.15-29", "deaths per person and year", 0, 1, closed, closed, lever, fixedMortality},
    {6, "mortality.30-39", "deaths per person and year", 0, 1, closed, closed, lever, fixedMortality},
    {6, "mortality.40-49", "deaths per person and year", 0, 1, closed, closed, lever, fixedMortality},
    {6, "mortality.50-59", "deaths per person and year", 0, 1, closed, closed, lever, fixedMortality},
    {6, "mortality.60-64", "deaths per person and year", 0, 1, closed, closed, evolved, reviewedMortality},
    {6, "mortality.65-69", "deaths per person and year", 0, 1, closed, closed, evolved, reviewedMortality},
    {6, "mortality.70-74", "deaths per person and year", 0, 1, closed, closed, evolved, reviewedMortality},
    {6, "mortality.75-79", "deaths per person and year", 0, 1, closed, closed, evolved, reviewedMortality},
    {6, "mortality.80+", "deaths per person and year", 0, 1, closed, closed, lever,
     "Yearly death rate of everyone aged 80 and over; never changed during the run."},
    {7, "ageShare.0", "share of the population", 0, 1, closed, closed, splitAtStart, ageShareMeaning},
    {7, "ageShare.1-4", "share of the population", 0, 1, closed, closed, splitAtStart, ageShareMeaning},
    {7, "ageShare.5-9", "share of the population", 0, 1, closed, closed, splitAtStart, ageShareMeaning},
    {7, "ageShare.10-14", "share of the population", 0, 1, closed, closed, splitAtStart, ageShareMeaning},
    {7, "ageShare.15-19", "share of the population", 0, 1, closed, closed, splitAtStart, ageShareMeaning},
    {7, "ageShare.20-24", "share of the population", 0, 1, closed, closed, splitAtStart, ageShareMeaning},
    {7, "ageShare.25-29", "share of the population", 0, 1, closed, closed, splitAtStart, ageShareMeaning},
    {7, "ageShare.30-34", "share of the population", 0, 1, closed, closed, splitAtStart, ageShareMeaning},
    {7, "ageShare.35-39", "share of the population", 0, 1, closed, closed, splitAtStart, ageShareMeaning},
    {7, "ageShare.40-44", "share of the population", 0, 1, closed, closed, splitAtStart, ageShareMeaning},
    {7, "ageShare.45-49", "share of the population", 0, 1, closed, closed, splitAtStart, ageShareMeaning},
    {7, "ageShare.50-54", "share of the population", 0, 1, closed, closed, splitAtStart, ageShareMeaning},
    {7, "ageShare.55-59", "share of the population", 0, 1, closed, closed, splitAtStart, ageShareMeaning},
    {7, "ageShare.60-64", "share of the population", 0, 1, closed, closed, splitAtStart, ageShareMeaning},
    {7, "ageShare.65-69", "share of the population", 0, 1, closed, closed, splitAtStart, ageShareMeaning},
    {7, "ageShare.70-74", "share of the population", 0, 1, closed, closed, splitAtStart, ageShareMeaning},
    {7, "ageShare.75-79", "share of the population", 0, 1, closed, closed, splitAtStart, ageShareMeaning},
    {7, "ageShare.80+", "share of the population", 0, 1, closed, closed, splitAtStart,
     "Share of the starting population aged 80 and over, all in the oldest cohort; the "
     "eighteen shares should add up to 1 (they are used as given)."},
}};

// Gives the wording for a role as a string literal, so the pointer stays valid for the whole run
// and is not to be freed.
const char* roleName(InputRole role) {
  switch (role) {
    case InputRole::parameter: return "parameter";
    case InputRole::startingState: return "starting state";
    case InputRole::setEachYear: return "set by the model";
    // Leaves the switch for the return below it, which gives the function a result on every path.
    // With no default label, compilers that check switches over enumerations can point out a role
    // added without a case; until it has one, it would read as first years only.
    case InputRole::firstYears: break;
  }
  return "first years only";
}

// The span views the constant table without copying it, so it can be kept as long as the program
// runs. Its size is the number of values in the section, free lines not counted.
std::span<const InputDefinition> inputsOf(InputSection section) {
  switch (section) {
    case InputSection::world: return worldInputs;
    case InputSection::country: return countryInputs;
    // Population leaves the switch and takes the return at the end, as it does in linesOf.
    case InputSection::population: break;
  }
  return populationInputs;
}

// Counts all lines of a section, also those without values, and so can exceed the last line named
// in its table. A reader that stopped at the last value would leave the free lines to be taken for
// the start of whatever comes next.
int linesOf(InputSection section) {
  switch (section) {
    case InputSection::world: return 8;
    case InputSection::country: return 6;
    case InputSection::population: break;
  }
  // The age shares fill the last line, so nothing free follows them.
  return 7;
}

// World and country sections share one file and the population sections have their own, so a
// position reached in one file says nothing about the other. Returns a bare file name without a
// directory.
const char* fileOf(InputSection section) {
  return section == InputSection::population ? "inpop.txt" : "input.txt";
}
