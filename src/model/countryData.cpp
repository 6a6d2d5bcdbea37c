/*
 * Fills a country's starting state in two steps: the name line is read and announced first, then
 * the remaining lines go into the same `read`, whose numbers are copied out by the positions in
 * countryInput. What the input does not give is then derived from those values or set to a fixed
 * start.
 */
#include "model/countryData.h"

#include <string>
#include <vector>

#include "model/inputSections.h"

void readCountryData(InputFile& inputFile, CountryRecord& country, Callback<> nameRead) {
  SectionValues read = emptySection(InputSection::country);
  readSectionLines(inputFile, InputSection::country, 1, 1, read);
  country.name = read.name;
  nameRead();
  readSectionLines(inputFile, InputSection::country, 2, linesOf(InputSection::country), read);
  const std::vector<double>& v = read.numbers;
  country.service.technology = v[countryInput::technology];
  country.resourceTechnology = v[countryInput::resourceTechnology];
  country.service.humanCapital = v[countryInput::humanCapital];
  country.resourceReserve = v[countryInput::resourceReserve];
  country.resourceExperience = v[countryInput::resourceExperience];
  country.resourceExperienceExponent = v[countryInput::resourceExperienceExponent];
  country.wageRate = v[countryInput::wageRate];
  country.rentRate = v[countryInput::rentRate];
  country.service.capital = v[countryInput::serviceCapital];
  country.industry.capital = v[countryInput::industryCapital];
  country.resourceCapital = v[countryInput::resourceCapital];
  country.educationShare = v[countryInput::educationShare];
  country.interestRate = v[countryInput::interestRate];
  country.environmentCapacity = v[countryInput::environmentCapacity];

  // Works from the fields just copied, as the assignments below do, so it must stay after them.
  country.totalCapital = (country.service.capital + country.industry.capital) + country.resourceCapital;
  // The input gives one human capital for all three sectors, but its technology only for the two
  // goods sectors; the resource sector has its own.
  country.industry.technology = country.service.technology;
  country.industry.humanCapital = country.service.humanCapital;
  country.resourceHumanCapital = country.service.humanCapital;
  country.initialResourceReserve = country.resourceReserve;
  country.cumulativeDiscoveries = 0;
  country.smoothedResearch = 1;
  country.service.foreignShare = 0;
  country.industry.foreignShare = 0;
  country.resourceForeignShare = 0;
  country.fdiOutflow = 0;
  country.fdiConsumptionShare = 0.5;
  for (int i = 1; i <= 11; ++i) {
    country.educationHistory[i] = 0;  // element 12 is filled before it is first used
  }
  // The pipelines start empty: no gains or discoveries from before the start are under way.
  for (int i = 1; i <= 10; ++i) {
    country.technologyPipeline[i] = 0;
  }
  for (int i = 1; i <= 5; ++i) {
    country.discoveryPipeline[i] = 0;
  }
}
