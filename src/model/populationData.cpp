#include "model/populationData.h"

#include <array>
#include <string>

#include "model/ageGroups.h"

void readPopulationData(InputFile& inpopFile, CountryRecord& country,
                        void (*writeLine)(std::string_view)) {
  skipLine(inpopFile);
  skipLine(inpopFile);
  skipLine(inpopFile);
  writeLine("%%%%%%%%%" + country.name);
  skipLine(inpopFile);

  country.population = readNumber(inpopFile);
  country.elderlyParticipation = readNumber(inpopFile);
  country.fertility15to19 = readNumber(inpopFile);
  country.fertility20to29 = readNumber(inpopFile);
  country.fertility30to34 = readNumber(inpopFile);
  country.fertility35to39 = readNumber(inpopFile);
  country.fertility40to49 = readNumber(inpopFile);
  skipLine(inpopFile);
  country.mortality0 = readNumber(inpopFile);
  country.mortality1to4 = readNumber(inpopFile);
  country.mortality5to14 = readNumber(inpopFile);
  country.mortality15to29 = readNumber(inpopFile);
  country.mortality30to39 = readNumber(inpopFile);
  country.mortality40to49 = readNumber(inpopFile);
  country.mortality50to59 = readNumber(inpopFile);
  country.mortality60to64 = readNumber(inpopFile);
  country.mortality65to69 = readNumber(inpopFile);
  country.mortality70to74 = readNumber(inpopFile);
  country.mortality75to79 = readNumber(inpopFile);
  country.mortality80plus = readNumber(inpopFile);
  skipLine(inpopFile);
  // Share of the population: [0] age 0, [1] ages 1-4, [g] ages 5g-5 .. 5g-1
  // for g = 2..16, [17] age 80 and over.
  std::array<double, 18> share{};
  for (double& value : share) {
    value = readNumber(inpopFile);
  }
  skipLine(inpopFile);

  country.reviewHumanCapital = country.service.humanCapital;
  country.reviewInfantMortality = country.mortality0;
  country.smoothedIncome = 0;
  country.cohort[0] = country.population * share[0];
  for (int age = 1; age <= 4; ++age) {
    country.cohort[age] = (country.population * share[1]) / 4;
  }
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
