// The head of input.txt: the values that are the same for the whole world.
#pragma once

#include "model/countryRecord.h"
#include "model/inputFile.h"

// Reads the eight world lines as the input table lays them out (the
// productivity constants, the exponents of the three sectors, the starting
// prices, the depreciation rate; see inputTable.h), leaving `inputFile` at
// the start of the first country section. A line with fewer values than
// that takes the rest from the next line, which shifts everything after it.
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
