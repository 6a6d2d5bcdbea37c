// The head of input.txt: the values that are the same for the whole world.
#pragma once

#include "model/countryRecord.h"
#include "model/inputFile.h"
#include "model/startValue.h"
#include "model/worldPrices.h"

// The production-function values of input.txt; only their copies in the
// country records are used after start-up.
struct ProductionValues {
  double worldIndustryProductivity = 0, worldServiceProductivity = 0, worldResourceProductivity = 0;
  double worldIndustryLabourExponent = 0, worldIndustryCapitalExponent = 0;
  double worldIndustryResourceExponent = 0;
  double worldServiceLabourExponent = 0, worldServiceCapitalExponent = 0;
  double worldServiceResourceExponent = 0;
  double worldResourceLabourExponent = 0, worldResourceCapitalExponent = 0;
};

// The eight world lines of input.txt.
struct WorldValues {
  ProductionValues production;
  WorldPrices prices;             // the starting prices
  double depreciationRate = 0;
};

// Reads the eight world lines as the input table lays them out (the
// productivity constants, the exponents of the three sectors, the starting
// prices, the depreciation rate; see inputTable.h), leaving `inputFile` at
// the start of the first country section. A line with fewer values than
// that takes the rest from the next line, which shifts everything after it.
// `replaced` (of this section) stand in place of the values the text holds.
WorldValues readWorldValues(InputFile& inputFile, std::span<const StartValue> replaced = {});

// Gives one country the world's production-function values; touches nothing
// else of the record.
void copyWorldValues(const ProductionValues& production, CountryRecord& country);
