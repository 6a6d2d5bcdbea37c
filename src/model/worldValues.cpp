#include "model/worldValues.h"

#include <vector>

#include "model/inputSections.h"

void readWorldValues(InputFile& inputFile, double& worldIndustryProductivity,
                     double& worldServiceProductivity, double& worldResourceProductivity,
                     double& worldIndustryLabourExponent, double& worldIndustryCapitalExponent,
                     double& worldIndustryResourceExponent, double& worldServiceLabourExponent,
                     double& worldServiceCapitalExponent, double& worldServiceResourceExponent,
                     double& worldResourceLabourExponent, double& worldResourceCapitalExponent,
                     double& servicePrice, double& industryPrice, double& resourcePrice,
                     double& depreciationRate) {
  SectionValues read = emptySection(InputSection::world);
  readSectionLines(inputFile, InputSection::world, 1, linesOf(InputSection::world), read);
  const std::vector<double>& v = read.numbers;
  worldIndustryProductivity = v[worldInput::industryProductivity];
  worldServiceProductivity = v[worldInput::serviceProductivity];
  worldResourceProductivity = v[worldInput::resourceProductivity];
  worldIndustryLabourExponent = v[worldInput::industryLabourExponent];
  worldIndustryCapitalExponent = v[worldInput::industryCapitalExponent];
  worldIndustryResourceExponent = v[worldInput::industryResourceExponent];
  worldServiceLabourExponent = v[worldInput::serviceLabourExponent];
  worldServiceCapitalExponent = v[worldInput::serviceCapitalExponent];
  worldServiceResourceExponent = v[worldInput::serviceResourceExponent];
  worldResourceLabourExponent = v[worldInput::resourceLabourExponent];
  worldResourceCapitalExponent = v[worldInput::resourceCapitalExponent];
  servicePrice = v[worldInput::servicePrice];
  industryPrice = v[worldInput::industryPrice];
  resourcePrice = v[worldInput::resourcePrice];
  depreciationRate = v[worldInput::depreciationRate];
}

void copyWorldValues(double worldIndustryProductivity, double worldServiceProductivity,
                     double worldResourceProductivity, double worldIndustryLabourExponent,
                     double worldIndustryCapitalExponent, double worldIndustryResourceExponent,
                     double worldServiceLabourExponent, double worldServiceCapitalExponent,
                     double worldServiceResourceExponent, double worldResourceLabourExponent,
                     double worldResourceCapitalExponent, CountryRecord& country) {
  country.industry.productivity = worldIndustryProductivity;
  country.service.productivity = worldServiceProductivity;
  country.resourceProductivity = worldResourceProductivity;
  country.industry.labourExponent = worldIndustryLabourExponent;
  country.industry.capitalExponent = worldIndustryCapitalExponent;
  country.industry.resourceExponent = worldIndustryResourceExponent;
  country.service.labourExponent = worldServiceLabourExponent;
  country.service.capitalExponent = worldServiceCapitalExponent;
  country.service.resourceExponent = worldServiceResourceExponent;
  country.resourceLabourExponent = worldResourceLabourExponent;
  country.resourceCapitalExponent = worldResourceCapitalExponent;
}
