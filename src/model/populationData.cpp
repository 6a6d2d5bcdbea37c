/*
 * Turns one population section into a country's starting demography. The values before the age
 * shares go through the field table into the record; the shares are then spread evenly over
 * single-year cohorts, from which the age groups and finally the labour force follow.
 */
#include "model/populationData.h"

#include <string>
#include <vector>

#include "model/ageGroups.h"
#include "model/inputFields.h"
#include "model/inputSections.h"

void readPopulationData(InputFile& inpopFile, CountryRecord& country, Callback<> nameRead,
                        std::span<const StartValue> replaced) {
  SectionValues read = emptySection(InputSection::population);
  readSectionLines(inpopFile, InputSection::population, 1, 3, read);
  nameRead();
  readSectionLines(inpopFile, InputSection::population, 4, linesOf(InputSection::population), read);
  // Replacing comes before any value is used, so the cohorts and labour force below are built from
  // the replaced numbers too.
  replaceReadValues(replaced, read.numbers, read.name);
  const std::vector<double>& v = read.numbers;
  for (int i = 0; i < populationInput::ageShare0; ++i) {
    setFields(countryFieldsOf(InputSection::population, i), country, v[static_cast<size_t>(i)]);
  }
  // Share of the population: [0] age 0, [1] ages 1-4, [g] ages 5g-5 .. 5g-1
  // for g = 2..16, [17] age 80 and over.
  const double* share = &v[populationInput::ageShare0];

  // Needs the human capital set by the country data, and the mortality set by the loop above.
  country.reviewHumanCapital = country.service.humanCapital;
  country.reviewInfantMortality = country.mortality0;
  country.smoothedIncome = 0;
  country.cohort[0] = country.population * share[0];
  for (int age = 1; age <= 4; ++age) {
    country.cohort[age] = (country.population * share[1]) / 4;
  }
  // Group g = 2 fills ages 5 to 9 and g = 16 ages 75 to 79, each with a fifth of its share.
  for (int g = 2; g <= 16; ++g) {
    for (int age = 5 * g - 5; age <= 5 * g - 1; ++age) {
      country.cohort[age] = (country.population * share[g]) / 5;
    }
  }
  country.cohort[oldestCohort] = country.population * share[17];

  sumAgeGroups(country);
  country.labourForce = country.pop65plus * country.elderlyParticipation + country.pop18to64;
  for (int destination = 1; destination <= countryCount; ++destination) {
    country.pastEmigration[destination] = 0;
  }
}
