/*
 * Fills one country's record from its input section in three steps: the name, which is announced
 * at once, then the numbers, and last the values that are derived from them or start the same for
 * every country.
 */
#include "model/countryData.h"

#include <string>
#include <vector>

#include "model/inputFields.h"
#include "model/inputSections.h"

void readCountryData(InputFile& inputFile, CountryRecord& country, Callback<> nameRead,
                     std::span<const StartValue> replaced) {
  SectionValues read = emptySection(InputSection::country);
  readSectionLines(inputFile, InputSection::country, 1, 1, read);
  replaceReadValues(replaced, read.numbers, read.name);
  country.name = read.name;
  nameRead();
  readSectionLines(inputFile, InputSection::country, 2, linesOf(InputSection::country), read);
  // The first call came before these lines were read, so replacements for their values can only
  // take hold now.
  replaceReadValues(replaced, read.numbers, read.name);
  const std::vector<double>& v = read.numbers;
  for (int i = 0; i < countryInput::count; ++i) {
    setFields(countryFieldsOf(InputSection::country, i), country, v[static_cast<size_t>(i)]);
  }

  country.totalCapital = (country.service.capital + country.industry.capital) + country.resourceCapital;
  // Copied after the fields are set, so a replaced reserve also counts as the initial one.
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
