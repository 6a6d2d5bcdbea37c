#include "reports/yearlyTables.h"

#include "model/year.h"

void writeMarketReport(ReportFile& supDmndFile, double resourceSupply, double resourceDemand,
                       double serviceSupply, double serviceDemand, double industrySupply,
                       double industryDemand, double resourcePrice, double industryPrice,
                       double servicePrice) {
  if (year == 1) {
    writeText(supDmndFile, "      resource price   supply  demand    service price     ");
    writeText(supDmndFile, " supply  demand    industry price  supply   demand");
    endLine(supDmndFile);
  }
  writeReal(supDmndFile, resourcePrice, 10, 2);
  writeReal(supDmndFile, resourceSupply, 10, 2);
  writeReal(supDmndFile, resourceDemand, 10, 2);
  writeReal(supDmndFile, servicePrice, 8, 2);
  writeReal(supDmndFile, serviceSupply, 10, 2);
  writeReal(supDmndFile, serviceDemand, 10, 2);
  writeReal(supDmndFile, industryPrice, 8, 2);
  writeReal(supDmndFile, industrySupply, 10, 2);
  writeReal(supDmndFile, industryDemand, 10, 2);
  endLine(supDmndFile);
}

void writeGdpReport(ReportFile& gdpFile, const Countries& countries) {
  writeInteger(gdpFile, year);
  for (int i = 1; i <= countryCount; ++i) {
    const CountryRecord& country = countries[i];
    writeReal(gdpFile, country.realGdp / country.population, 8, 2);
    writeReal(gdpFile, country.service.output, 8, 2);
    writeReal(gdpFile, country.industry.output, 8, 2);
    writeReal(gdpFile, country.resourceOutput, 8, 2);
    writeReal(gdpFile, country.service.resourceInput + country.industry.resourceInput, 8, 2);
  }
  endLine(gdpFile);
}

void writeStocksEntry(ReportFile& stocksFile, const CountryRecord& country) {
  writeReal(stocksFile, country.service.capital, 10, 2);
  writeReal(stocksFile, country.industry.capital, 10, 2);
  writeReal(stocksFile, country.resourceCapital, 10, 2);
  writeReal(stocksFile, country.service.humanCapital, 10, 2);
  writeReal(stocksFile, country.resourceReserve, 10, 2);
  writeReal(stocksFile, country.service.technology, 10, 2);
}

void writePricesReport(ReportFile& pricesFile, const Countries& countries) {
  if (year == 1) {
    writeText(pricesFile, "wage rate    rent rate    cost to create capital    unemployment");
    endLine(pricesFile);
  }
  for (int i = 1; i <= countryCount; ++i) {
    const CountryRecord& country = countries[i];
    writeReal(pricesFile, country.wageRate, 10, 2);
    writeReal(pricesFile, country.rentRate, 10, 2);
    writeReal(pricesFile, country.capitalCost, 10, 2);
    writeReal(pricesFile, country.unemploymentRate, 8, 2);
    if (i < countryCount) {
      writeText(pricesFile, "**");
    }
  }
  endLine(pricesFile);
}

void writePopulationReport(ReportFile& popDataFile, const Countries& countries) {
  if (year == 1) {
    writeText(popDataFile, "total pop   0-5     6-18   18-65    65+");
    writeText(popDataFile, "   total pop  0-5    6-18   18-65    65+");
    writeText(popDataFile, "   total pop  0-5    6-18   18-65    65+");
    endLine(popDataFile);
  }
  for (int i = 1; i <= countryCount; ++i) {
    const CountryRecord& country = countries[i];
    writeReal(popDataFile, country.population, 8, 2);
    writeReal(popDataFile, country.pop0to5, 8, 2);
    writeReal(popDataFile, country.pop6to17, 8, 2);
    writeReal(popDataFile, country.pop18to64, 8, 2);
    writeReal(popDataFile, country.pop65plus, 8, 2);
  }
  endLine(popDataFile);
}
