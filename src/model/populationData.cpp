/*
 * Reads one country's population section in two steps around the name callback, copies the values
 * into the record and splits the population into single-year cohorts. The age groups and then the
 * labour force are built from those cohorts, so the order of the steps matters.
 */
#include "model/populationData.h"

#include <string>
#include <vector>

#include "model/ageGroups.h"
#include "model/inputSections.h"

void readPopulationData(InputFile& inpopFile, CountryRecord& country, Callback<> nameRead) {
  SectionValues read = emptySection(InputSection::population);
  readSectionLines(inpopFile, InputSection::population, 1, 3, read);
  nameRead();
  // Goes on where the first call stopped, filling the same values.
  readSectionLines(inpopFile, InputSection::population, 4, linesOf(InputSection::population), read);
  const std::vector<double>& v = read.numbers;
  country.population = v[populationInput::population];
  country.elderlyParticipation = v[populationInput::elderlyParticipation];
  country.fertility15to19 = v[populationInput::fertility15to19];
  country.fertility20to29 = v[populationInput::fertility20to29];
  country.fertility30to34 = v[populationInput::fertility30to34];
  country.fertility35to39 = v[populationInput::fertility35to39];
  country.fertility40to49 = v[populationInput::fertility40to49];
  country.mortality0 = v[populationInput::mortality0];
  country.mortality1to4 = v[populationInput::mortality1to4];
  country.mortality5to14 = v[populationInput::mortality5to14];
  country.mortality15to29 = v[populationInput::mortality15to29];
  country.mortality30to39 = v[populationInput::mortality30to39];
  country.mortality40to49 = v[populationInput::mortality40to49];
  country.mortality50to59 = v[populationInput::mortality50to59];
  country.mortality60to64 = v[populationInput::mortality60to64];
  country.mortality65to69 = v[populationInput::mortality65to69];
  country.mortality70to74 = v[populationInput::mortality70to74];
  country.mortality75to79 = v[populationInput::mortality75to79];
  country.mortality80plus = v[populationInput::mortality80plus];
  // Share of the population: [0] age 0, [1] ages 1-4, [g] ages 5g-5 .. 5g-1
  // for g = 2..16, [17] age 80 and over.
  const double* share = &v[populationInput::ageShare0];

  // The starting levels are the first base for the later reviews; human capital must already be
  // set by the country data.
  country.reviewHumanCapital = country.service.humanCapital;
  country.reviewInfantMortality = country.mortality0;
  country.smoothedIncome = 0;
  country.cohort[0] = country.population * share[0];
  for (int age = 1; age <= 4; ++age) {
    // With a population of 100 and a share of 0.08, each of the four ages gets 2.
    country.cohort[age] = (country.population * share[1]) / 4;
  }
  for (int g = 2; g <= 16; ++g) {
    // g = 2 gives ages 5 to 9, g = 16 gives 75 to 79.
    for (int age = 5 * g - 5; age <= 5 * g - 1; ++age) {
      country.cohort[age] = (country.population * share[g]) / 5;
    }
  }
  country.cohort[oldestCohort] = country.population * share[17];

  sumAgeGroups(country);
  // Needs the group sums, so it follows sumAgeGroups.
  country.labourForce = country.pop65plus * country.elderlyParticipation + country.pop18to64;
  // Destinations count from 1.
  for (int destination = 1; destination <= countryCount; ++destination) {
    country.pastEmigration[destination] = 0;
  }
}
