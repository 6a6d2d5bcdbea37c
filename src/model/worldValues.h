// The head of input.txt: the values that are the same for the whole world.
#pragma once

#include "model/countryRecord.h"
#include "model/inputFile.h"
#include "model/worldPrices.h"

// The production function of a goods sector as the world gives it.
struct GoodsTechnique {
  double productivity = 0;
  double labourExponent = 0;
  double capitalExponent = 0;
  double resourceExponent = 0;
};

// The resource sector's, which uses no resource input.
struct ResourceTechnique {
  double productivity = 0;
  double labourExponent = 0;
  double capitalExponent = 0;
};

// The production-function values of input.txt; only their copies in the
// country records are used after start-up.
struct ProductionValues {
  GoodsTechnique industry;
  GoodsTechnique service;
  ResourceTechnique resource;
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
WorldValues readWorldValues(InputFile& inputFile);

// Gives one country the world's production-function values; touches nothing
// else of the record.
void copyWorldValues(const ProductionValues& production, CountryRecord& country);
