/*
 * Reads the world section at the head of the input into named fields, and copies its production
 * values into a country record. readWorldValues first collects the section as one flat list of
 * numbers, then picks each value by its worldInput position. copyWorldValues is a separate step,
 * to be called for each country that needs the values.
 */
#include "model/worldValues.h"

#include <vector>

#include "model/inputSections.h"

WorldValues readWorldValues(InputFile& inputFile) {
  SectionValues read = emptySection(InputSection::world);
  readSectionLines(inputFile, InputSection::world, 1, linesOf(InputSection::world), read);
  // Indexing here is unchecked: each worldInput position used below must lie within the list for
  // this section.
  const std::vector<double>& v = read.numbers;
  WorldValues world;
  ProductionValues& p = world.production;
  p.worldIndustryProductivity = v[worldInput::industryProductivity];
  p.worldServiceProductivity = v[worldInput::serviceProductivity];
  p.worldResourceProductivity = v[worldInput::resourceProductivity];
  p.worldIndustryLabourExponent = v[worldInput::industryLabourExponent];
  p.worldIndustryCapitalExponent = v[worldInput::industryCapitalExponent];
  p.worldIndustryResourceExponent = v[worldInput::industryResourceExponent];
  p.worldServiceLabourExponent = v[worldInput::serviceLabourExponent];
  p.worldServiceCapitalExponent = v[worldInput::serviceCapitalExponent];
  p.worldServiceResourceExponent = v[worldInput::serviceResourceExponent];
  p.worldResourceLabourExponent = v[worldInput::resourceLabourExponent];
  p.worldResourceCapitalExponent = v[worldInput::resourceCapitalExponent];
  world.prices.servicePrice = v[worldInput::servicePrice];
  world.prices.industryPrice = v[worldInput::industryPrice];
  world.prices.resourcePrice = v[worldInput::resourcePrice];
  world.depreciationRate = v[worldInput::depreciationRate];
  return world;
}

// The values are copied, so a later change to `p` reaches a country only through another call. The
// resource sector's values sit directly in the record, while industry and service have their own
// parts.
void copyWorldValues(const ProductionValues& p, CountryRecord& country) {
  country.industry.productivity = p.worldIndustryProductivity;
  country.service.productivity = p.worldServiceProductivity;
  country.resourceProductivity = p.worldResourceProductivity;
  country.industry.labourExponent = p.worldIndustryLabourExponent;
  country.industry.capitalExponent = p.worldIndustryCapitalExponent;
  country.industry.resourceExponent = p.worldIndustryResourceExponent;
  country.service.labourExponent = p.worldServiceLabourExponent;
  country.service.capitalExponent = p.worldServiceCapitalExponent;
  country.service.resourceExponent = p.worldServiceResourceExponent;
  country.resourceLabourExponent = p.worldResourceLabourExponent;
  country.resourceCapitalExponent = p.worldResourceCapitalExponent;
}
