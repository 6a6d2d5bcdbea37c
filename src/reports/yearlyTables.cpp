/*
 * Turns one year's model values into table rows, each function taking a report file and adding to
 * its current line. Rows are ended here except for the stocks row, which grows by one country's
 * block per call and is ended by the caller. The field layouts, headers and separators come from
 * reportLayout, so the value lists here must keep the order of those layouts.
 */
#include "reports/yearlyTables.h"

#include "reports/fieldWriter.h"

using namespace reportLayout;

void writeMarketReport(int year, ReportFile& supDmndFile, const WorldBalances& balances,
                       const WorldPrices& prices) {
  const double resourceSupply = balances.resourceSupply, resourceDemand = balances.resourceDemand;
  const double serviceSupply = balances.serviceSupply, serviceDemand = balances.serviceDemand;
  const double industrySupply = balances.industrySupply,
               industryDemand = balances.industryDemand;
  const double servicePrice = prices.servicePrice, industryPrice = prices.industryPrice,
               resourcePrice = prices.resourcePrice;
  // The year only decides on the header here; the row itself carries no year, so its place in the
  // table has to tell it.
  if (year == 1) {
    writeHeader(supDmndFile, marketHeader);
  }
  writeFields(supDmndFile, marketFields,
              {resourcePrice, resourceSupply, resourceDemand, servicePrice, serviceSupply,
               serviceDemand, industryPrice, industrySupply, industryDemand});
  endLine(supDmndFile);
}

void writeGdpReport(int year, ReportFile& gdpFile, const Countries& countries) {
  writeInteger(gdpFile, year);
  for (int i = 1; i <= countryCount; ++i) {
    const CountryRecord& country = countries[i];
    // Output per head needs a population other than 0. The last value adds the resource input of
    // both sectors, so 3 and 4 would be written as 7.
    writeFields(gdpFile, gdpFields,
                {country.realGdp / country.population, country.service.output,
                 country.industry.output, country.resourceOutput,
                 country.service.resourceInput + country.industry.resourceInput});
  }
  endLine(gdpFile);
}

void writeStocksEntry(ReportFile& stocksFile, const CountryRecord& country) {
  writeFields(stocksFile, stocksFields,
              {country.service.capital, country.industry.capital, country.resourceCapital,
               country.service.humanCapital, country.resourceReserve,
               country.service.technology});
}

void writePricesReport(int year, ReportFile& pricesFile, const Countries& countries) {
  if (year == 1) {
    writeHeader(pricesFile, pricesHeader);
  }
  for (int i = 1; i <= countryCount; ++i) {
    const CountryRecord& country = countries[i];
    writeFields(pricesFile, pricesFields,
                {country.wageRate, country.rentRate, country.capitalCost,
                 country.unemploymentRate});
    // Between blocks only: 7 countries give 6 separators and none before the line end.
    if (i < countryCount) {
      writeText(pricesFile, pricesSegments[0].text);
    }
  }
  endLine(pricesFile);
}

void writePopulationReport(int year, ReportFile& popDataFile, const Countries& countries) {
  if (year == 1) {
    writeHeader(popDataFile, populationHeader);
  }
  for (int i = 1; i <= countryCount; ++i) {
    const CountryRecord& country = countries[i];
    writeFields(popDataFile, populationFields,
                {country.population, country.pop0to5, country.pop6to17, country.pop18to64,
                 country.pop65plus});
  }
  endLine(popDataFile);
}
