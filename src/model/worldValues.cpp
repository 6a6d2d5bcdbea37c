#include "model/worldValues.h"

void readWorldValues(InputFile& inputFile, double& worldIndustryProductivity,
                     double& worldServiceProductivity, double& worldResourceProductivity,
                     double& worldIndustryLabourExponent, double& worldIndustryCapitalExponent,
                     double& worldIndustryResourceExponent, double& worldServiceLabourExponent,
                     double& worldServiceCapitalExponent, double& worldServiceResourceExponent,
                     double& worldResourceLabourExponent, double& worldResourceCapitalExponent,
                     double& servicePrice, double& industryPrice, double& resourcePrice,
                     double& depreciationRate) {
  worldIndustryProductivity = readNumber(inputFile);
  worldServiceProductivity = readNumber(inputFile);
  worldResourceProductivity = readNumber(inputFile);
  skipLine(inputFile);
  worldIndustryLabourExponent = readNumber(inputFile);
  worldIndustryCapitalExponent = readNumber(inputFile);
  worldIndustryResourceExponent = readNumber(inputFile);
  skipLine(inputFile);
  worldServiceLabourExponent = readNumber(inputFile);
  worldServiceCapitalExponent = readNumber(inputFile);
  worldServiceResourceExponent = readNumber(inputFile);
  skipLine(inputFile);
  worldResourceLabourExponent = readNumber(inputFile);
  worldResourceCapitalExponent = readNumber(inputFile);
  skipLine(inputFile);
  skipLine(inputFile);
  servicePrice = readNumber(inputFile);
  industryPrice = readNumber(inputFile);
  resourcePrice = readNumber(inputFile);
  skipLine(inputFile);
  depreciationRate = readNumber(inputFile);
  skipLine(inputFile);
  skipLine(inputFile);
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
