#include "run/yearlyCycle.h"

#include <string>
#include <string_view>

#include "investment/consumptionAndSavings.h"
#include "investment/foreignInvestment.h"
#include "investment/investmentAllocation.h"
#include "markets/foreignCapital.h"
#include "markets/humanCapital.h"
#include "markets/labourMarket.h"
#include "markets/nationalAccounts.h"
#include "markets/production.h"
#include "markets/resourceDiscovery.h"
#include "markets/technology.h"
#include "markets/worldMarket.h"
#include "model/arithmeticStops.h"
#include "model/countryData.h"
#include "model/finalYear.h"
#include "model/populationData.h"
#include "model/runError.h"
#include "model/worldValues.h"
#include "population/demography.h"
#include "population/emigration.h"
#include "population/migrationFlows.h"
#include "population/vitalRates.h"
#include "reports/console.h"
#include "reports/yearlyTables.h"
#include "run/modelState.h"
#include "run/processSetup.h"
#include "run/timedChanges.h"
#include "run/worldIndicators.h"
#include "welfare/pollution.h"
#include "welfare/welfare.h"

namespace {

constexpr int rich1 = 1, rich2 = 2, middle1 = 3, middle2 = 4, middle3 = 5, poor1 = 6, poor2 = 7;
constexpr int firstEmigrant = middle1;  // emigration runs for middle1 .. poor2

// The observers compute as their caller does, not under the model's traps.
void show(Observers observers, RunMoment moment, const ModelState& s, int country = 0) {
  if (observers.empty()) return;
  const ArithmeticStopsPaused paused;
  for (RunObserver* observer : observers) observer->observe(moment, s, country);
}

const char* const confirmationLines[] = {
    "",
    "*************** rich1 country data read in ***********",
    "*************** rich2 country data read in ***********",
    "**************** middle1 country data read in *********",
    "**************** middle2 country data read in *********",
    "**************** middle3 country data read in *********",
    "**************** poor1 country data read in ***********",
    "**************** poor2 country data read in ***********",
};

ReportFile& investmentFileOf(RunFiles& files, int k) {
  if (k <= rich2) return files.investRFile;
  if (k <= middle3) return files.investMFile;
  return files.investPFile;
}

void startUp(ModelState& s, RunFiles& files) {
  const auto toConsole = [&](std::string_view line) { consoleLine(files.console, line); };
  s.year = 1;
  setRunYear(s.year);
  s.fiveYearCounter = 1;
  setRunContext("readWorldValues");
  readWorldValues(files.inputFile, s.worldIndustryProductivity, s.worldServiceProductivity,
                  s.worldResourceProductivity, s.worldIndustryLabourExponent,
                  s.worldIndustryCapitalExponent, s.worldIndustryResourceExponent,
                  s.worldServiceLabourExponent, s.worldServiceCapitalExponent,
                  s.worldServiceResourceExponent, s.worldResourceLabourExponent,
                  s.worldResourceCapitalExponent, s.servicePrice, s.industryPrice,
                  s.resourcePrice, s.depreciationRate);
  consoleLine(files.console, "******** Initial values read in ***********");
  for (int k = 1; k <= countryCount; ++k) {
    copyWorldValues(s.worldIndustryProductivity, s.worldServiceProductivity,
                    s.worldResourceProductivity, s.worldIndustryLabourExponent,
                    s.worldIndustryCapitalExponent, s.worldIndustryResourceExponent,
                    s.worldServiceLabourExponent, s.worldServiceCapitalExponent,
                    s.worldServiceResourceExponent, s.worldResourceLabourExponent,
                    s.worldResourceCapitalExponent, s.countries[k]);
  }
  for (int k = 1; k <= countryCount; ++k) {
    setRunContext("readCountryData", k);
    readCountryData(files.inputFile, s.countries[k], toConsole);
    consoleLine(files.console, confirmationLines[k]);
  }
  for (int k = 1; k <= countryCount; ++k) {
    setRunContext("readPopulationData", k);
    readPopulationData(files.inpopFile, s.countries[k], toConsole);
  }
  Countries& c = s.countries;
  s.richStartHumanCapital = c[rich1].service.humanCapital;
  s.middleStartHumanCapital = c[middle1].service.humanCapital;
  s.poorStartHumanCapital = c[poor1].service.humanCapital;
  s.richStartInfantMortality = c[rich1].mortality0;
  s.richStartChildMortality = c[rich1].mortality1to4;
  s.baseServicePrice = s.servicePrice;
  s.baseIndustryPrice = s.industryPrice;
  s.baseResourcePrice = s.resourcePrice;
  s.fdiAccount.pendingFunds = 0;
  s.fdiAccount.stock = 0;
  s.fdiAccount.sourceRentRate = 0;
  s.fdiAccount.sourceRealToNominal = 1;
  for (int i = 1; i <= 5; ++i) s.fdiAccount.sourceShare[i] = 0;
}

// Steps 1 to 13: markets, national accounts, foreign earnings, benchmarks
// and the reports of the first half of the year.
void produceAndAccount(ModelState& s, RunFiles& files, Observers observers) {
  Countries& c = s.countries;
  // 1.
  if (s.year >= 2 && s.year <= 5) {
    setRunContext("updateBasePrices");
    updateBasePrices(s);
  }
  // 2.
  for (int k = 1; k <= countryCount; ++k) {
    setRunContext("clearLabourMarket", k);
    clearLabourMarket(s.year, c[k], s.resourcePrice, s.industryPrice, s.servicePrice,
                      s.expectedWage[k],
                      s.labourDemandMemory, s.factorPowers[k]);
  }
  // 3.
  for (int k = 1; k <= countryCount; ++k) {
    setRunContext("produceResource", k);
    produceResource(c[k], s.factorPowers[k]);
  }
  // 4.
  for (int k = 1; k <= countryCount; ++k) {
    setRunContext("produceSector", k);
    produceSector(c[k].service, c[k].wageRate, s.resourcePrice, s.factorPowers[k].serviceCapital);
    produceSector(c[k].industry, c[k].wageRate, s.resourcePrice,
                  s.factorPowers[k].industryCapital);
  }
  // 5.
  for (int k = 1; k <= countryCount; ++k) {
    setRunContext("computeNationalAccounts", k);
    computeNationalAccounts(s.year, c[k], s.resourcePrice, s.servicePrice, s.industryPrice,
                            s.baseResourcePrice, s.baseServicePrice, s.baseIndustryPrice);
  }
  // 6.
  s.repatriatedProfits = 0;
  // 7.
  for (int k : {poor1, poor2}) {
    CountryRecord& p = c[k];
    setRunContext("repatriateForeignEarnings", k);
    repatriateForeignEarnings(s.fdiAccount.stock, p.realGdp, p.nominalGdp, s.repatriatedProfits,
                              s.depreciatedFdiStock, p.rentRate, p.realToNominal,
                              p.service.foreignShare, p.service.capital, p.industry.foreignShare,
                              p.industry.capital, p.resourceForeignShare, p.resourceCapital,
                              s.depreciationRate);
  }
  // 8.
  for (int i = 1; i <= 5; ++i) {
    CountryRecord& investor = c[i];
    setRunContext("distributeForeignEarnings", i);
    distributeForeignEarnings(investor.realGdp, investor.nominalGdp, investor.fdiIncome,
                              investor.fdiHoldings, s.fdiAccount.pendingFunds, s.fdiAccount.stock,
                              s.repatriatedProfits, investor.realToNominal,
                              s.fdiAccount.sourceShare[i], s.depreciatedFdiStock,
                              investor.fdiConsumptionShare);
  }
  // 9.
  if (s.year >= 2) {
    for (int k = 1; k <= countryCount; ++k) {
      setRunContext("smoothIncomePerHead", k);
      smoothIncomePerHead(s.year, c[k].realGdp / c[k].population, c[k].smoothedIncome);
    }
  }
  // 10.
  if (s.year <= 5) {
    setRunContext("updateEducationBenchmarks");
    updateEducationBenchmarks(s.year, s.poorEducationBenchmark, s.middleEducationBenchmark,
                              s.richEducationBenchmark, c);
  }
  // 11.
  if (s.year <= 4) {
    for (int k = 1; k <= countryCount; ++k) {
      setRunContext("averageIncomePerHead", k);
      averageIncomePerHead(s.year, s.incomeIndex[k], c[k].realGdp / c[k].population);
    }
    setRunContext("updateGroupIncomes");
    updateGroupIncomes(s);
  }
  // 12.
  setRunContext("writePricesReport");
  writePricesReport(s.year, files.pricesFile, c);
  show(observers, RunMoment::pricesReport, s);
  // 13.
  consoleLine(files.console, "$$$$$$$$$$$$$$$$$$" + std::to_string(s.year));
}

void allocateCountryInvestment(ModelState& s, RunFiles& files, int k) {
  setRunContext("expectedWorkingYears", k);
  s.workingLifeExpectancy = expectedWorkingYears(s.countries[k]);
  setRunContext("allocateInvestment", k);
  allocateInvestment(s.year, s.countries[k], investmentFileOf(files, k), files.console,
                     s.depreciationRate,
                     s.servicePrice, s.industryPrice, s.resourcePrice, s.workingLifeExpectancy,
                     s.poorEducationBenchmark, s.middleEducationBenchmark,
                     s.richEducationBenchmark, s.richStartHumanCapital,
                     s.middleStartHumanCapital, s.poorStartHumanCapital,
                     s.diffusionCoefficient, s.richLaggardIncome, s.welfareIncomeBase,
                     s.middleIncome, &s.planningMemory);
}

// Steps 14 to 17: saving, depreciation, foreign and domestic investment.
void saveAndInvest(ModelState& s, RunFiles& files, Observers observers) {
  Countries& c = s.countries;
  // 14.
  for (int k = 1; k <= countryCount; ++k) {
    setRunContext("setConsumptionAndSavings", k);
    setConsumptionAndSavings(s.year, c[k], s.richLeaderIncome);
  }
  // 15.
  for (int k = 1; k <= countryCount; ++k) {
    setRunContext("depreciateCapital", k);
    depreciateCapital(c[k], s.depreciationRate);
  }
  // 16.1: rich1, with the world's foreign investment decided between its
  // stocks entry and its working-life value.
  writeStocksEntry(files.stocksFile, c[rich1]);
  show(observers, RunMoment::stocksEntry, s, rich1);
  setRunContext("collectForeignInvestment");
  collectForeignInvestment(s.year, s.fdiAccount, c[rich1], c[rich2], c[middle1], c[middle2],
                           c[middle3],
                           s.richLaggardIncome, s.resourcePrice, s.depreciationRate,
                           (c[poor1].rentRate + c[poor2].rentRate) / 2, files.fdiFile,
                           s.foreignAnnuities);
  setRunContext("placeForeignInvestment");
  placeForeignInvestment(s.fdiAccount, c[poor1], c[poor2], s.servicePrice, s.industryPrice,
                         s.resourcePrice, s.depreciationRate, files.fdiFile,
                         s.foreignAnnuities);
  allocateCountryInvestment(s, files, rich1);
  // 16.2
  for (int k = rich2; k <= countryCount; ++k) {
    writeStocksEntry(files.stocksFile, c[k]);
    show(observers, RunMoment::stocksEntry, s, k);
    allocateCountryInvestment(s, files, k);
  }
  // 17.
  endLine(files.investRFile);
  endLine(files.investMFile);
  endLine(files.investPFile);
  endLine(files.stocksFile);
  show(observers, RunMoment::investmentReports, s);
}

// Steps 18 to 24: world market, discovery, pollution, welfare and reports.
void tradeAndLive(ModelState& s, RunFiles& files, Observers observers) {
  Countries& c = s.countries;
  // 18.
  setRunContext("aggregateWorldMarket");
  aggregateWorldMarket(s.resourceSupply, s.resourceDemand, s.serviceSupply, s.serviceDemand,
                       s.industrySupply, s.industryDemand, s.servicePrice, s.industryPrice, c);
  // 19.
  for (int k = 1; k <= countryCount; ++k) {
    setRunContext("exploreResources", k);
    exploreResources(c[k]);
  }
  // 20.
  for (int k = 1; k <= countryCount; ++k) {
    CountryRecord& x = c[k];
    setRunContext("settlePollution", k);
    settlePollution(x.pollution, x.abatedPollution, s.pollutionByCountry[k], x.industry.output,
                    x.consumption, x.population, x.smoothedIncome, x.abatementSpending,
                    s.richLaggardIncome, s.middleIncome);
  }
  // 21.
  for (int k = 1; k <= countryCount; ++k) {
    CountryRecord& x = c[k];
    setRunContext("computeWelfare", k);
    computeWelfare(x.welfarePollution, x.welfare, x.environmentQuality,
                   x.consumption / x.population, x.pollution, x.smoothedIncome,
                   s.welfareIncomeBase, x.environmentCapacity, s.pollutionByCountry, k,
                   files.welfareFile);
  }
  // 22.
  endLine(files.welfareFile);
  show(observers, RunMoment::welfareReport, s);
  // 23.
  setRunContext("writeMarketReport");
  writeMarketReport(s.year, files.supDmndFile, s.resourceSupply, s.resourceDemand, s.serviceSupply,
                    s.serviceDemand, s.industrySupply, s.industryDemand, s.resourcePrice,
                    s.industryPrice, s.servicePrice);
  // 24.
  setRunContext("writeGdpReport");
  writeGdpReport(s.year, files.gdpFile, c);
  show(observers, RunMoment::gdpReport, s);
}

// Steps 25 to 33: capital, foreign capital, technology, human capital,
// next year's prices, wage offers and interest rates.
void growAndReprice(ModelState& s, RunFiles& files, Observers observers) {
  Countries& c = s.countries;
  FdiAccount& fdi = s.fdiAccount;
  // 25.
  for (int k = 1; k <= countryCount; ++k) {
    setRunContext("accumulateCapital", k);
    accumulateCapital(c[k], s.resourcePrice, s.industryPrice, s.servicePrice);
  }
  // 26.
  for (int i = 1; i <= 2; ++i) {
    CountryRecord& p = c[poor1 + i - 1];
    setRunContext("applyForeignInvestment", poor1 + i - 1);
    applyForeignInvestment(p.service.foreignShare, p.service.capital, p.industry.foreignShare,
                           p.industry.capital, p.resourceForeignShare, p.resourceCapital,
                           p.totalCapital, p.service.newForeignShare, p.industry.newForeignShare,
                           p.resourceNewForeignShare, fdi, i, files.fdiFile);
  }
  // 27.
  for (int k = 1; k <= countryCount; ++k) {
    CountryRecord& x = c[k];
    setRunContext("advanceTechnology", k);
    advanceTechnology(s.year, x.technologyPipeline, x.service.technology, x.industry.technology,
                      x.resourceTechnology, x.smoothedResearch, x.researchSpending,
                      s.diffusionCoefficient, x.service.humanCapital);
  }
  // 28.
  for (int i = 1; i <= 2; ++i) {
    CountryRecord& p = c[poor1 + i - 1];
    setRunContext("catchUpTechnology", poor1 + i - 1);
    const double relativeSkill = p.service.humanCapital / fdi.sourceHumanCapital;
    catchUpTechnology(p.service.technology, relativeSkill,
                      (fdi.serviceInflow[i] / fdi.capitalCost) / p.service.capital,
                      fdi.sourceTechnology);
    catchUpTechnology(p.industry.technology, relativeSkill,
                      (fdi.industryInflow[i] / fdi.capitalCost) / p.industry.capital,
                      fdi.sourceTechnology);
    catchUpTechnology(p.resourceTechnology, relativeSkill,
                      (fdi.resourceInflow[i] / fdi.capitalCost) / p.resourceCapital,
                      fdi.sourceTechnology);
  }
  // 29.
  endLine(files.fdiFile);
  show(observers, RunMoment::fdiReport, s);
  // 30.
  for (int k = 1; k <= countryCount; ++k) {
    setRunContext("updateHumanCapital", k);
    updateHumanCapital(s.year, c[k], s.poorEducationBenchmark, s.middleEducationBenchmark,
                       s.richEducationBenchmark, s.richStartHumanCapital,
                       s.middleStartHumanCapital, s.poorStartHumanCapital, s.richLeaderIncome,
                       s.newHumanCapital[k]);
  }
  // 31.
  setRunContext("adjustWorldPrices");
  adjustWorldPrices(s.year, c, s.serviceSupply, s.serviceDemand, s.industrySupply, s.industryDemand,
                    s.servicePrice, s.industryPrice, s.resourcePrice, s.factorPowers);
  // 32.
  for (int k = 1; k <= countryCount; ++k) {
    setRunContext("lowerWageOffer", k);
    lowerWageOffer(c[k].averageUnemployment, c[k].wageRate, c[k].previousWage);
  }
  // 33.
  if (s.year >= 5) {
    for (int k = 1; k <= countryCount; ++k) {
      setRunContext("setInterestRate", k);
      setInterestRate(s.year, c[k].interestRate, s.poorLeaderIncome, s.middleIncome,
                      s.richLaggardIncome, c[k].realGdp / c[k].population);
    }
  }
}

// Step 38: from year 5 on, the young adults of middle1 .. poor2 emigrate
// and a quarter of them settle in their destinations.
void migrate(ModelState& s, RunFiles& files, Observers observers) {
  Countries& c = s.countries;
  // 38.1
  for (int k = 1; k <= countryCount; ++k) s.emigrationRate[k] = 0;
  // 38.2
  clearMigrationMatrix(s.flow20to29);
  clearMigrationMatrix(s.flow30to34);
  clearMigrationMatrix(s.destinationShare);
  // 38.3
  for (int k = firstEmigrant; k <= countryCount; ++k) {
    setRunContext("computeEmigrationRate", k);
    s.emigrationRate[k] = computeEmigrationRate(relativeWage(s, k), files.migrantsFile);
  }
  show(observers, RunMoment::emigrationRates, s);
  // 38.4
  for (int k = 1; k <= countryCount; ++k) {
    setRunContext("computeEntryBarriers", k);
    computeEntryBarriers(c[k].entryBarrier, c[k].population / c[k].initialResourceReserve,
                         c[k].pop65plus / c[k].population, s.skillLevel, k,
                         s.skillRatioPowers);
  }
  // 38.5: each origin sees every other country's barrier toward it.
  for (int k = firstEmigrant; k <= countryCount; ++k) {
    auto barrierOf = [&](int j) { return j == k ? 0.0 : c[j].entryBarrier[k]; };
    collectBarriers(c[k].barrierAbroad, barrierOf(1), barrierOf(2), barrierOf(3), barrierOf(4),
                    barrierOf(5), barrierOf(6), barrierOf(7));
  }
  // 38.6
  for (int k = firstEmigrant; k <= countryCount; ++k) {
    setRunContext("computeDestinationShares", k);
    computeDestinationShares(s.destinationShare, k, c[k].pastEmigration, s.expectedWage,
                             s.skillLevel, c[k].barrierAbroad, s.skillRatioPowers);
  }
  // 38.7
  for (int k = firstEmigrant; k <= countryCount; ++k) {
    setRunContext("computeMigrationFlows", k);
    computeMigrationFlows(s.year, s.flow20to29, s.flow30to34, c[k].pastEmigration,
                          s.destinationShare,
                          c[k].cohort, s.emigrationRate[k], k, files.migrantsFile);
  }
  show(observers, RunMoment::migrationFlows, s);
  // 38.8
  for (int k = firstEmigrant; k <= countryCount; ++k) {
    saveYoungAdults(s.youngAdultsBefore[k], c[k].cohort);
  }
  // 38.9
  for (int k = firstEmigrant; k <= countryCount; ++k) {
    applyEmigration(c[k].cohort, s.emigrationRate[k]);
  }
  // 38.10
  std::array<Cohorts*, countryCount + 1> cohorts{};
  for (int k = 1; k <= countryCount; ++k) cohorts[k] = &c[k].cohort;
  for (int k = firstEmigrant; k <= countryCount; ++k) {
    setRunContext("settleImmigrants", k);
    settleImmigrants(cohorts, s.youngAdultsBefore[k], s.destinationShare, s.emigrationRate[k], k);
  }
  // 38.11
  endLine(files.migrantsFile);
  // 38.12
  for (int k = 1; k <= countryCount; ++k) {
    setRunContext("absorbMigrants", k);
    absorbMigrants(c[k], s.flow20to29, s.flow30to34, s.newHumanCapital,
                   s.originFertility20to29, s.originFertility30to34, k);
  }
}

// Steps 34 to 38: the population of the year.
void ageAndMove(ModelState& s, RunFiles& files, Observers observers) {
  Countries& c = s.countries;
  // 34.
  writeInteger(files.migrantsFile, s.year);
  endLine(files.migrantsFile);
  // 35.
  for (int k = 1; k <= countryCount; ++k) {
    setRunContext("advancePopulationYear", k);
    advancePopulationYear(c[k]);
  }
  // 36.
  setRunContext("writePopulationReport");
  writePopulationReport(s.year, files.popDataFile, c);
  show(observers, RunMoment::populationReport, s);
  // 37.
  if (s.fiveYearCounter == 5) {
    for (int k = 1; k <= countryCount; ++k) {
      setRunContext("updateVitalRates", k);
      updateVitalRates(s.year, c[k], s.richLaggardIncome, s.richStartHumanCapital,
                       s.richStartInfantMortality, s.richStartChildMortality,
                       s.originFertility20to29[k], s.originFertility30to34[k], s.skillLevel[k],
                       files.popratesFile);
    }
    s.fiveYearCounter = 1;
    show(observers, RunMoment::vitalRatesReview, s);
  } else {
    s.fiveYearCounter = s.fiveYearCounter + 1;
  }
  // 38.
  if (s.year >= 5) {
    migrate(s, files, observers);
  }
}

}  // namespace

void runSimulation(ModelState& s, RunFiles& files, Observers observers) {
  startUp(s, files);
  show(observers, RunMoment::startUp, s);
  TimedSchedule schedule(files.timedChanges);
  for (s.year = 1; s.year <= finalYear; ++s.year) {
    setRunYear(s.year);
    stopIfSignalled(s.year);
    applyTimedChanges(s, s.year, schedule);
    produceAndAccount(s, files, observers);
    saveAndInvest(s, files, observers);
    tradeAndLive(s, files, observers);
    growAndReprice(s, files, observers);
    ageAndMove(s, files, observers);
    show(observers, RunMoment::yearEnd, s);
    flushConsole(files.console);
  }
  setRunContext(nullptr);
}
