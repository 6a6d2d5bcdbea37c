#include "model/countryData.h"

#include <string>

void readCountryData(InputFile& inputFile, CountryRecord& country,
                     void (*writeLine)(std::string_view)) {
  country.name = readName(inputFile);
  writeLine("!!!&&!!!" + country.name);
  skipLine(inputFile);

  country.service.technology = readNumber(inputFile);
  country.resourceTechnology = readNumber(inputFile);
  country.service.humanCapital = readNumber(inputFile);
  country.resourceReserve = readNumber(inputFile);
  country.resourceExperience = readNumber(inputFile);
  country.resourceExperienceExponent = readNumber(inputFile);
  skipLine(inputFile);
  country.wageRate = readNumber(inputFile);
  country.rentRate = readNumber(inputFile);
  skipLine(inputFile);
  country.service.capital = readNumber(inputFile);
  country.industry.capital = readNumber(inputFile);
  country.resourceCapital = readNumber(inputFile);
  skipLine(inputFile);
  country.educationShare = readNumber(inputFile);
  country.interestRate = readNumber(inputFile);
  country.environmentCapacity = readNumber(inputFile);
  skipLine(inputFile);
  skipLine(inputFile);

  country.totalCapital = (country.service.capital + country.industry.capital) + country.resourceCapital;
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
  for (int i = 1; i <= 10; ++i) {
    country.technologyPipeline[i] = 0;
  }
  for (int i = 1; i <= 5; ++i) {
    country.discoveryPipeline[i] = 0;
  }
}
