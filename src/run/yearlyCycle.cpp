/*
 * Runs the simulation: startUp fills the ModelState from the inputs, then five groups of steps run
 * in a fixed order each year. The steps pass results to each other, and to the next year, through
 * that one state, so moving a step changes which values it reads. At fixed moments `show` hands
 * the state to the report writer and then to the observers. setRunContext names the routine and
 * country that a stop reports, so it has to come before the call it names.
 */
#include "run/yearlyCycle.h"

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
#include "model/countryIds.h"
#include "model/finalYear.h"
#include "model/populationData.h"
#include "model/runError.h"
#include "model/worldValues.h"
#include "population/demography.h"
#include "population/emigration.h"
#include "population/migrationFlows.h"
#include "population/vitalRates.h"
#include "reports/console.h"
#include "run/modelState.h"
#include "run/reportWriter.h"
#include "run/timedChanges.h"
#include "run/worldIndicators.h"
#include "welfare/pollution.h"
#include "welfare/welfare.h"

namespace {

using namespace countryIndices;
constexpr int firstEmigrant = middle1;  // emigration runs for middle1 .. poor2

// Who is shown each moment: the run's own reports and console, written
// under the model's traps as the model's output always was, then the
// caller's observers, which compute as their caller does.
struct Watchers {
  ReportWriter& reports;
  Observers observers;
};

void show(const Watchers& w, RunMoment moment, const ModelState& s, int country = 0) {
  w.reports.observe(moment, s, country);
  // Asked beforehand, so that a moment nobody watches does not pause the arithmetic stops; after
  // the first yes the short circuit asks no further observer.
  bool watched = false;
  for (RunObserver* observer : w.observers) watched = watched || observer->watches(moment);
  if (!watched) return;
  // Lasts until the function returns, so it covers all the observers but not the reports, which
  // have been shown the moment already.
  const ArithmeticStopsPaused paused;
  for (RunObserver* observer : w.observers) {
    if (observer->watches(moment)) observer->observe(moment, s, country);
  }
}

void startUp(ModelState& s, RunInputs& inputs, const Watchers& w) {
  // Set before anything is read, so that the moments shown during the reading already carry year
  // 1.
  s.year = 1;
  setRunYear(s.year);
  s.fiveYearCounter = 1;
  setRunContext("readWorldValues");
  const WorldValues world =
      readWorldValues(inputs.inputFile, startValuesOf(inputs.startValues, InputSection::world, 0));
  s.worldProduction = world.production;
  s.prices = world.prices;
  s.depreciationRate = world.depreciationRate;
  show(w, RunMoment::worldValuesRead, s);
  for (int k = 1; k <= countryCount; ++k) {
    // From here on each country holds its own copy of the production values, which is why a timed
    // change of one has to write several fields.
    copyWorldValues(s.worldProduction, s.countries[k]);
  }
  for (int k = 1; k <= countryCount; ++k) {
    setRunContext("readCountryData", k);
    // Called from inside the reader, so an observer sees the record of country k before its
    // section is complete.
    auto nameRead = [&] { show(w, RunMoment::countryNameRead, s, k); };
    readCountryData(inputs.inputFile, s.countries[k], nameRead,
                    startValuesOf(inputs.startValues, InputSection::country, k));
    show(w, RunMoment::countryDataRead, s, k);
  }
  for (int k = 1; k <= countryCount; ++k) {
    setRunContext("readPopulationData", k);
    auto nameRead = [&] { show(w, RunMoment::populationNameRead, s, k); };
    readPopulationData(inputs.inpopFile, s.countries[k], nameRead,
                       startValuesOf(inputs.startValues, InputSection::population, k));
  }
  Countries& c = s.countries;
  // Taken from one country of each group, before any timed change is made: a change of human
  // capital in year 1 moves the country's value but not these benchmarks.
  s.startHumanCapitals = {.richStartHumanCapital = c[rich1].service.humanCapital,
                          .middleStartHumanCapital = c[middle1].service.humanCapital,
                          .poorStartHumanCapital = c[poor1].service.humanCapital};
  s.richStartInfantMortality = c[rich1].mortality0;
  s.richStartChildMortality = c[rich1].mortality1to4;
  // Year 1 therefore values real GDP at the prices read; updateBasePrices replaces them with means
  // in years 2 to 5.
  s.basePrices = s.prices;
  // Steps 7 and 8 of year 1 are given this account before step 16 has first collected anything, so
  // it must start with no funds, stock or shares.
  s.fdiAccount.pendingFunds = 0;
  s.fdiAccount.stock = 0;
  s.fdiAccount.sourceRentRate = 0;
  s.fdiAccount.sourceRealToNominal = 1;
  for (int i = 1; i <= 5; ++i) s.fdiAccount.sourceShare[i] = 0;
}

// Steps 1 to 13: markets, national accounts, foreign earnings, benchmarks
// and the reports of the first half of the year.
void produceAndAccount(ModelState& s, const Watchers& w) {
  Countries& c = s.countries;
  // 1.
  if (s.year >= 2 && s.year <= 5) {
    setRunContext("updateBasePrices");
    updateBasePrices(s);
  }
  // 2.
  for (int k = 1; k <= countryCount; ++k) {
    setRunContext("clearLabourMarket", k);
    // The same factorPowers slot goes on to steps 3 and 4, so those must follow this one for the
    // same country.
    clearLabourMarket(s.year, c[k], s.prices, s.expectedWage[k], s.memories.markets.factorPowers[k]);
  }
  // 3.
  for (int k = 1; k <= countryCount; ++k) {
    setRunContext("produceResource", k);
    produceResource(c[k], s.memories.markets.factorPowers[k]);
  }
  // 4.
  for (int k = 1; k <= countryCount; ++k) {
    setRunContext("produceSector", k);  // the routine a stop names, as it always did
    produceGoods(c[k], s.prices.resourcePrice, s.memories.markets.factorPowers[k]);
  }
  // 5.
  for (int k = 1; k <= countryCount; ++k) {
    setRunContext("computeNationalAccounts", k);
    computeNationalAccounts(s.year, c[k], s.prices, s.basePrices);
  }
  // 6.
  s.foreignEarnings.repatriatedProfits = 0;
  // 7.
  for (int k : {poor1, poor2}) {
    setRunContext("repatriateForeignEarnings", k);
    // Both poor countries work on `foreignEarnings`, reset just above, before step 8 distributes
    // it. Merging the two loops would distribute earnings that are not yet complete.
    repatriateForeignEarnings(c[k], s.fdiAccount, s.foreignEarnings, s.depreciationRate);
  }
  // 8.
  for (int i = 1; i <= 5; ++i) {
    setRunContext("distributeForeignEarnings", i);
    // The sources are countries 1 to 5, so `i` serves both as country index and as the place in
    // the account's shares.
    distributeForeignEarnings(c[i], i, s.fdiAccount, s.foreignEarnings);
  }
  // 9.
  if (s.year >= 2) {
    for (int k = 1; k <= countryCount; ++k) {
      setRunContext("smoothIncomePerHead", k);
      // Divides this year's real GDP from step 5 by the population as last year left it, because
      // steps 35 and 38 have yet to move it.
      smoothIncomePerHead(s.year, c[k].realGdp / c[k].population, c[k].smoothedIncome);
    }
  }
  // 10.
  if (s.year <= 5) {
    setRunContext("updateEducationBenchmarks");
    updateEducationBenchmarks(s.year, s.educationBenchmarks, c);
  }
  // 11.
  if (s.year <= 4) {
    for (int k = 1; k <= countryCount; ++k) {
      setRunContext("averageIncomePerHead", k);
      averageIncomePerHead(s.year, s.incomeIndex[k], c[k].realGdp / c[k].population);
    }
    setRunContext("updateGroupIncomes");
    // Needs the income index of all seven countries, so it stays outside the loop. Later years go
    // on reading the group incomes that year 4 left.
    updateGroupIncomes(s);
  }
  // 12. and 13.
  setRunContext("writePricesReport");
  // The reports run under the arithmetic stops, so a fault while a line is being written is
  // reported under the routine named above.
  show(w, RunMoment::pricesReport, s);
}

void allocateCountryInvestment(ModelState& s, const Watchers& w, int k) {
  setRunContext("expectedWorkingYears", k);
  // Stored in the state before planning, where both the planner's world below and the observers
  // find it.
  s.planner.workingLifeExpectancy = expectedWorkingYears(s.countries[k]);
  setRunContext("allocateInvestment", k);
  // Copies the planner's progress into the state before showing it, since an observer is given
  // nothing but the state.
  auto passBegun = [&](int pass, double researchTrial) {
    s.planner.pass = pass;
    s.planner.researchTrial = researchTrial;
    show(w, RunMoment::planningPass, s, k);
  };
  auto passesDone = [&] { show(w, RunMoment::planningPassesDone, s, k); };
  const PlanningWorld world{.depreciationRate = s.depreciationRate,
                            .prices = s.prices,
                            .workingLifeExpectancy = s.planner.workingLifeExpectancy,
                            .educationBenchmarks = s.educationBenchmarks,
                            .startHumanCapitals = s.startHumanCapitals,
                            .diffusionCoefficient = s.diffusionCoefficient,
                            .richLaggardIncome = s.incomes.richLaggardIncome,
                            .middleIncome = s.incomes.middleIncome,
                            .welfareIncomeBase = s.welfareIncomeBase};
  // The exploration slot filled for country k here is handed to exploreResources in step 19.
  allocateInvestment(s.year, s.countries[k], {passBegun, passesDone}, world, s.memories.investment,
                     s.memories.markets.exploration[k]);
  show(w, RunMoment::countryPlanned, s, k);
}

// Steps 14 to 17: saving, depreciation, foreign and domestic investment.
void saveAndInvest(ModelState& s, const Watchers& w) {
  Countries& c = s.countries;
  // 14.
  for (int k = 1; k <= countryCount; ++k) {
    setRunContext("setConsumptionAndSavings", k);
    setConsumptionAndSavings(s.year, c[k], s.incomes.richLeaderIncome);
  }
  // 15.
  for (int k = 1; k <= countryCount; ++k) {
    setRunContext("depreciateCapital", k);
    // All seven countries finish this loop before any investment, so the foreign investment
    // decision, which looks at every country, sees stocks that have all been depreciated.
    depreciateCapital(c[k], s.depreciationRate);
  }
  // 16.1: rich1, with the world's foreign investment decided between its
  // stocks entry and its working-life value.
  show(w, RunMoment::stocksEntry, s, rich1);
  setRunContext("collectForeignInvestment");
  // The poor rent rate is the plain mean of the two, not weighted by size: 0.08 and 0.10 give
  // 0.09.
  const ForeignInvestmentWorld foreignWorld{.richLaggardIncome = s.incomes.richLaggardIncome,
                                            .resourcePrice = s.prices.resourcePrice,
                                            .depreciationRate = s.depreciationRate,
                                            .poorRentRate = (c[poor1].rentRate + c[poor2].rentRate) / 2};
  // Works on the account from all the countries' records; the placing below then divides what it
  // holds between poor1 and poor2. Both must be done before those two countries plan their own
  // investment in the loop of 16.2.
  collectForeignInvestment(s.year, s.fdiAccount, c, foreignWorld, s.memories.investment);
  setRunContext("placeForeignInvestment");
  placeForeignInvestment(s.fdiAccount, c[poor1], c[poor2], s.prices, s.depreciationRate, s.memories.investment);
  allocateCountryInvestment(s, w, rich1);
  // 16.2
  for (int k = rich2; k <= countryCount; ++k) {
    // rich1 had its turn above, so this runs for countries 2 to 7. Each is shown entering and then
    // planned before the next begins, which keeps the blocks of the reports in country order.
    show(w, RunMoment::stocksEntry, s, k);
    allocateCountryInvestment(s, w, k);
  }
  // 17.
  show(w, RunMoment::investmentReports, s);
}

// Steps 18 to 24: world market, discovery, pollution, welfare and reports.
void tradeAndLive(ModelState& s, const Watchers& w) {
  Countries& c = s.countries;
  // 18.
  setRunContext("aggregateWorldMarket");
  // The balances taken here are the ones adjustWorldPrices works from in step 31.
  aggregateWorldMarket(s.balances, s.prices, c);
  // 19.
  for (int k = 1; k <= countryCount; ++k) {
    setRunContext("exploreResources", k);
    exploreResources(c[k], s.memories.markets.exploration[k]);
  }
  // 20.
  for (int k = 1; k <= countryCount; ++k) {
    setRunContext("settlePollution", k);
    settlePollution(c[k], s.pollutionByCountry[k], s.incomes.richLaggardIncome, s.incomes.middleIncome);
  }
  // 21.
  for (int k = 1; k <= countryCount; ++k) {
    setRunContext("computeWelfare", k);
    // Is given the pollution of every country, so step 20 must have settled them all. In one
    // merged loop rich1 would be judged with the other countries' pollution of the year before.
    s.reported.welfareTerms[k] = computeWelfare(c[k], s.welfareIncomeBase, s.pollutionByCountry, k);
  }
  // 22.
  show(w, RunMoment::welfareReport, s);
  // 23.
  setRunContext("writeMarketReport");
  show(w, RunMoment::marketReport, s);
  // 24.
  setRunContext("writeGdpReport");
  show(w, RunMoment::gdpReport, s);
}

// Steps 25 to 33: capital, foreign capital, technology, human capital,
// next year's prices, wage offers and interest rates.
void growAndReprice(ModelState& s, const Watchers& w) {
  Countries& c = s.countries;
  FdiAccount& fdi = s.fdiAccount;
  // 25.
  for (int k = 1; k <= countryCount; ++k) {
    setRunContext("accumulateCapital", k);
    accumulateCapital(c[k], s.prices);
  }
  // 26.
  for (int i = 1; i <= 2; ++i) {
    // `i` is the place in the account's inflow arrays, and poor1 + i - 1 the country: 1 stands for
    // country 6, 2 for country 7.
    setRunContext("applyForeignInvestment", poor1 + i - 1);
    applyForeignInvestment(c[poor1 + i - 1], fdi, i);
  }
  // 27.
  for (int k = 1; k <= countryCount; ++k) {
    setRunContext("advanceTechnology", k);
    advanceTechnology(s.year, c[k], s.diffusionCoefficient);
  }
  // 28.
  for (int i = 1; i <= 2; ++i) {
    CountryRecord& p = c[poor1 + i - 1];
    setRunContext("catchUpTechnology", poor1 + i - 1);
    const double relativeSkill = p.service.humanCapital / fdi.sourceHumanCapital;
    // The third argument is the foreign share of the sector's capital: the inflow over the capital
    // cost gives units of capital, so an inflow of 6 at cost 2 into a stock of 30 gives 3 / 30 =
    // 0.1. The stock already holds this year's additions from steps 25 and 26.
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
  show(w, RunMoment::fdiReport, s);
  // 30.
  for (int k = 1; k <= countryCount; ++k) {
    setRunContext("updateHumanCapital", k);
    // The new human capital of each country is kept apart in the state, because absorbMigrants
    // reads that of all countries in step 38.12.
    updateHumanCapital(s.year, c[k], s.educationBenchmarks, s.startHumanCapitals,
                       s.incomes.richLeaderIncome, s.newHumanCapital[k]);
  }
  // 31.
  setRunContext("adjustWorldPrices");
  // Every step that works with this year's prices is above; no later step of the year is given
  // them, so the new prices first count next year.
  adjustWorldPrices(s.year, c, s.balances, s.prices, s.memories.markets);
  // 32.
  for (int k = 1; k <= countryCount; ++k) {
    setRunContext("lowerWageOffer", k);
    lowerWageOffer(c[k].averageUnemployment, c[k].wageRate, c[k].previousWage);
  }
  // 33.
  if (s.year >= 5) {
    for (int k = 1; k <= countryCount; ++k) {
      setRunContext("setInterestRate", k);
      // Begins in year 5, once step 11 has made its last update of the group incomes in year 4.
      setInterestRate(s.year, c[k].interestRate, s.incomes, c[k].realGdp / c[k].population);
    }
  }
}

// Step 38: from year 5 on, the young adults of middle1 .. poor2 emigrate
// and a quarter of them settle in their destinations.
void migrate(ModelState& s, const Watchers& w) {
  // Goes through the countries in separate passes, because most passes read what an earlier one
  // left for all of them: the rates, the barriers, the shares, the flows and at last the cohorts.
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
    s.reported.relativeWage[k] = relativeWage(s, k);
    const EmigrationRate rate = computeEmigrationRate(s.reported.relativeWage[k]);
    // Kept for reporting only; the passes below use the floored rate.
    s.reported.unflooredEmigrationRate[k] = rate.unfloored;
    s.emigrationRate[k] = rate.rate;
    show(w, RunMoment::countryEmigration, s, k);
  }
  show(w, RunMoment::emigrationRates, s);
  // 38.4
  for (int k = 1; k <= countryCount; ++k) {
    setRunContext("computeEntryBarriers", k);
    // Country k is the destination here: its barriers depend on its population per unit of initial
    // reserve and on its share of people over 65.
    computeEntryBarriers(c[k].entryBarrier, c[k].population / c[k].initialResourceReserve,
                         c[k].pop65plus / c[k].population, s.skillLevel, k, s.memories.population);
  }
  // 38.5: each origin sees every other country's barrier toward it.
  for (int k = firstEmigrant; k <= countryCount; ++k) {
    // Barriers are stored with the destination and indexed by origin, so this gathers one column.
    // For middle1, country 3, barrierOf(1) is c[1].entryBarrier[3], and barrierOf(3) is 0 because
    // nobody migrates to his own country. It needs the barriers of all seven countries from 38.4.
    auto barrierOf = [&](int j) { return j == k ? 0.0 : c[j].entryBarrier[k]; };
    collectBarriers(c[k].barrierAbroad, barrierOf(1), barrierOf(2), barrierOf(3), barrierOf(4),
                    barrierOf(5), barrierOf(6), barrierOf(7));
  }
  // 38.6
  for (int k = firstEmigrant; k <= countryCount; ++k) {
    setRunContext("computeDestinationShares", k);
    computeDestinationShares(s.destinationShare, k, c[k].pastEmigration, s.expectedWage,
                             s.skillLevel, c[k].barrierAbroad, s.memories.population);
  }
  // 38.7
  for (int k = firstEmigrant; k <= countryCount; ++k) {
    setRunContext("computeMigrationFlows", k);
    // Reads the cohorts while the emigrants are still in them, so it must come before 38.9.
    computeMigrationFlows(s.year, s.flow20to29, s.flow30to34, c[k].pastEmigration,
                          s.destinationShare,
                          c[k].cohort, s.emigrationRate[k], k);
    show(w, RunMoment::countryMigrationFlows, s, k);
  }
  show(w, RunMoment::migrationFlows, s);
  // 38.8
  for (int k = firstEmigrant; k <= countryCount; ++k) {
    // Settling needs the numbers from before the departures, which the next pass takes out of the
    // cohorts.
    saveYoungAdults(s.youngAdultsBefore[k], c[k].cohort);
  }
  // 38.9
  for (int k = firstEmigrant; k <= countryCount; ++k) {
    // Every origin loses its emigrants before any country receives some. Were the two passes
    // merged, people just settled in a later origin would be subject to its emigration rate in the
    // same year.
    applyEmigration(c[k].cohort, s.emigrationRate[k]);
  }
  // 38.10
  std::array<Cohorts*, countryCount + 1> cohorts{};
  // Place 0 stays null, since countries count from 1. All seven are listed because the rich
  // countries receive migrants too.
  for (int k = 1; k <= countryCount; ++k) cohorts[k] = &c[k].cohort;
  for (int k = firstEmigrant; k <= countryCount; ++k) {
    setRunContext("settleImmigrants", k);
    settleImmigrants(cohorts, s.youngAdultsBefore[k], s.destinationShare, s.emigrationRate[k], k);
  }
  // 38.11
  show(w, RunMoment::immigrantsSettled, s);
  // 38.12
  for (int k = 1; k <= countryCount; ++k) {
    setRunContext("absorbMigrants", k);
    // Runs for the rich countries as well, which send nobody but take people in. The origin
    // fertilities it is given are read by updateVitalRates in the next review, as step 37 of this
    // year is already over.
    absorbMigrants(c[k], s.flow20to29, s.flow30to34, s.newHumanCapital,
                   s.originFertility20to29, s.originFertility30to34, k);
  }
}

// Steps 34 to 38: the population of the year.
void ageAndMove(ModelState& s, const Watchers& w) {
  Countries& c = s.countries;
  // 34.
  show(w, RunMoment::populationYear, s);
  // 35.
  for (int k = 1; k <= countryCount; ++k) {
    setRunContext("advancePopulationYear", k);
    advancePopulationYear(c[k]);
  }
  // 36.
  setRunContext("writePopulationReport");
  show(w, RunMoment::populationReport, s);
  // 37.
  if (s.fiveYearCounter == 5) {
    for (int k = 1; k <= countryCount; ++k) {
      setRunContext("updateVitalRates", k);
      // Both callbacks run inside updateVitalRates, so the country is shown partway through its
      // review.
      auto growthsTaken = [&] { show(w, RunMoment::reviewGrowthsTaken, s, k); };
      auto ratesMoved = [&] { show(w, RunMoment::reviewRatesMoved, s, k); };
      const RichBenchmarks rich{.richLaggardIncome = s.incomes.richLaggardIncome,
                                .richStartHumanCapital = s.startHumanCapitals.richStartHumanCapital,
                                .richStartInfantMortality = s.richStartInfantMortality,
                                .richStartChildMortality = s.richStartChildMortality};
      updateVitalRates(s.year, c[k], rich, {s.originFertility20to29[k], s.originFertility30to34[k], s.skillLevel[k]},
                       {growthsTaken, ratesMoved});
    }
    // Starting at 1 and rising by one a year, the counter is 5 in year 5, returns to 1 here and is
    // 5 again in year 10.
    s.fiveYearCounter = 1;
    show(w, RunMoment::vitalRatesReview, s);
  } else {
    s.fiveYearCounter = s.fiveYearCounter + 1;
  }
  // 38.
  if (s.year >= 5) {
    migrate(s, w);
  }
}

}  // namespace

void runSimulation(ModelState& s, RunFiles& files, Observers observers, const StopRequest* stop) {
  ReportWriter reports(files);
  const Watchers w{reports, observers};
  startUp(s, files.inputs, w);
  show(w, RunMoment::startUp, s);
  TimedSchedule schedule(files.inputs.timedChanges);
  for (s.year = 1; s.year <= finalYear; ++s.year) {
    setRunYear(s.year);
    // Comes after the year is set and before its first change, so a stop names the year about to
    // begin and leaves the state as the last year ended.
    if (stop != nullptr) stop->stopIfRequested(s.year);
    applyTimedChanges(s, s.year, schedule);
    produceAndAccount(s, w);
    saveAndInvest(s, w);
    tradeAndLive(s, w);
    growAndReprice(s, w);
    ageAndMove(s, w);
    show(w, RunMoment::yearEnd, s);
    // Once a year, so that progress shows while the run is still going.
    flushConsole(files.console);
  }
  // No step is running any more, so an error while the reports are being closed names no routine.
  setRunContext(nullptr);
}
