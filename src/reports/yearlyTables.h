// The five yearly tables: world market, GDP and output, capital stocks,
// factor prices and population. One line a year each; the market, price and
// population tables start with a header line in year 1. Countries are written
// in country order 1..7, one block each, fields side by side without
// separators.
#pragma once

#include "model/countryRecord.h"
#include "model/worldBalances.h"
#include "model/worldPrices.h"
#include "reports/reportFile.h"

// World prices with world supply and demand of the three goods, resource
// first, then service, then industry.
void writeMarketReport(int year, ReportFile& supDmndFile, const WorldBalances& balances,
                       const WorldPrices& prices);

// The year, then per country: real GDP per head, service, industry and
// resource output, and the resource used by service and industry.
void writeGdpReport(int year, ReportFile& gdpFile, const Countries& countries);

// One country's block of the stocks line (the caller ends the line): the
// three capital stocks, human capital, resource reserve and technology.
void writeStocksEntry(ReportFile& stocksFile, const CountryRecord& country);

// Per country: wage rate, rent rate, cost of capital and unemployment rate,
// with "**" between the blocks.
void writePricesReport(int year, ReportFile& pricesFile, const Countries& countries);

// Per country: population and its four age groups.
void writePopulationReport(int year, ReportFile& popDataFile, const Countries& countries);
