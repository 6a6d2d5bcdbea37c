// The head of input.txt: the values that are the same for the whole world.
#pragma once

#include "model/countryRecord.h"
#include "model/inputFile.h"

// Reads the eight world lines, leaving `inputFile` at the start of the first
// country section. Each value is stored as soon as it is read. The lines
// hold, after their values, any text: (1) the productivity constants of
// industry, service and resource; (2) the industry exponents of labour,
// capital and resource input; (3) the same for service; (4) the resource
// sector's labour and capital exponents; (5) free text; (6) the starting
// prices of service, industry and resource; (7) the depreciation rate;
// (8) free text. A line with fewer values than that takes the rest from the
// next line, which shifts everything after it.
void readWorldValues(InputFile& inputFile, double& worldIndustryProductivity,
                     double& worldServiceProductivity, double& worldResourceProductivity,
                     double& worldIndustryLabourExponent, double& worldIndustryCapitalExponent,
                     double& worldIndustryResourceExponent, double& worldServiceLabourExponent,
                     double& worldServiceCapitalExponent, double& worldServiceResourceExponent,
                     double& worldResourceLabourExponent, double& worldResourceCapitalExponent,
                     double& servicePrice, double& industryPrice, double& resourcePrice,
                     double& depreciationRate);

// Gives one country the world's production-function values; touches nothing
// else of the record.
void copyWorldValues(double worldIndustryProductivity, double worldServiceProductivity,
                     double worldResourceProductivity, double worldIndustryLabourExponent,
                     double worldIndustryCapitalExponent, double worldIndustryResourceExponent,
                     double worldServiceLabourExponent, double worldServiceCapitalExponent,
                     double worldServiceResourceExponent, double worldResourceLabourExponent,
                     double worldResourceCapitalExponent, CountryRecord& country);
