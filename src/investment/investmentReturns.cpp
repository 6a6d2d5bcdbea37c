#include "investment/investmentReturns.h"

#include <cmath>

#include "markets/capitalCost.h"
#include "markets/optimalSupply.h"
#include "markets/resourceDiscovery.h"
#include "markets/skillForEducation.h"
#include "model/power.h"
#include "welfare/pollution.h"
#include "welfare/welfare.h"

namespace {

// Above this environment weight the industry return pays for its pollution.
constexpr double pollutionChargeWeight = 0.45;

// ---- education ------------------------------------------------------------

// Human capital of the working-age population when this year's school
// leavers had education spending `spending` per child.
double humanCapitalReached(InvestmentContext& c, double spending) {
  const double skill = skillForEducation(c.world.educationBenchmarks, c.world.startHumanCapitals,
                                         spending, c.richBenchmarkRoot);
  return (c.adultHumanCapital + c.entrantWeight * skill) / c.skillWeightTotal;
}

// Value of the three sectors' output when every worker has human capital h.
double outputValue(InvestmentContext& c, double h) {
  const CountryRecord& country = c.country;
  return c.outputValues.get({h}, [&] {
    PowerBase base(h);
    return c.serviceValueScale * base.raisedTo(country.service.labourExponent) +
           c.industryValueScale * base.raisedTo(country.industry.labourExponent) +
           c.resourceValueScale * base.raisedTo(country.resourceLabourExponent);
  });
}

// Kept out of line: inlined into educationReturn it costs the planner about
// 0.1 M more instructions a run (callgrind).
[[gnu::noinline]] void prepareEducation(InvestmentContext& c) {
  if (c.educationReady) {
    return;
  }
  const CountryRecord& country = c.country;
  const double current = country.realGdp * country.educationShare / country.pop6to17;
  if (c.year == 1) {
    c.averageEducationSpending = current;
  } else {
    double sum = country.educationHistory[2];
    for (int i = 3; i <= 12; ++i) {
      sum = sum + country.educationHistory[i];
    }
    c.averageEducationSpending = (sum + current) / 12;
  }
  c.adultWeight = country.pop18to64 - country.cohort[64];
  c.entrantWeight = country.pop6to17 / 12;
  c.adultHumanCapital = c.adultWeight * country.service.humanCapital;
  c.skillWeightTotal = c.adultWeight + c.entrantWeight;
  c.serviceValueScale =
      country.service.output * c.world.prices.servicePrice /
      c.humanCapitalBase.power(country.service.humanCapital, country.service.labourExponent);
  c.industryValueScale =
      country.industry.output * c.world.prices.industryPrice /
      c.humanCapitalBase.power(country.industry.humanCapital, country.industry.labourExponent);
  c.resourceValueScale =
      country.resourceOutput * c.world.prices.resourcePrice /
      c.humanCapitalBase.power(country.resourceHumanCapital, country.resourceLabourExponent);
  c.baseOutputValue = outputValue(c, humanCapitalReached(c, c.averageEducationSpending));

  const double r = country.interestRate;
  const double grownLife = c.interestGrowth.raisedTo(c.world.workingLifeExpectancy);
  const double grownSchool = c.interestGrowth.raisedTo(11);
  c.educationAnnuity = (grownLife - 1) / (grownLife * r) *
                       ((grownSchool - 1) / (grownSchool * r) + 1);
  c.educationReady = true;
}

// ---- exploration ----------------------------------------------------------

// Resource output at reserve `reserve` with the projected experience.
double resourceOutputAt(InvestmentContext& c, double reserve) {
  return c.resourceOutputs.get(
      {reserve}, [&] { return optimalResourceSupplyAtReserve(c.reserveFactors, reserve); });
}

void prepareExploration(InvestmentContext& c) {
  if (c.explorationReady) {
    return;
  }
  const CountryRecord& country = c.country;
  c.explorationUnitCost = explorationUnitCost(
      country.rentRate * country.realToNominal, country.wageRate * country.realToNominal,
      country.initialResourceReserve, country.resourceTechnology,
      country.resourceHumanCapital, c.explorationKept, c.humanCapitalBase);
  c.discoveryDamping = discoveryDepletion(country.cumulativeDiscoveries,
                                          country.initialResourceReserve, c.explorationKept);
  double experience = (7 * country.resourceExperience + country.resourceOutput) / 8;
  for (int step = 2; step <= 5; ++step) {
    experience = (7 * experience + country.resourceOutput) / 8;
  }
  c.projectedExperience = experience;
  const double r = country.interestRate;
  c.fiveYearDiscount = 1 / (c.interestGrowth.raisedTo(5) * r);
  c.baseReserve = country.initialResourceReserve + country.cumulativeDiscoveries;
  FactorPowers ownPowers;  // the planner's capital and experience are its own
  c.reserveFactors =
      reserveSupplyFactors(country, c.projectedExperience, country.wageRate, c.world.prices.resourcePrice, ownPowers);
  c.baseResourceOutput = resourceOutputAt(c, c.baseReserve);
  c.explorationReady = true;
}

// ---- research -------------------------------------------------------------

void prepareResearch(InvestmentContext& c) {
  if (c.researchReady) {
    return;
  }
  const CountryRecord& country = c.country;
  c.rootMeanTechnology = Power(c.meanTechnology, 0.5);
  c.firstHumanCapitalFactor = c.humanCapitalBase.power(country.service.humanCapital, 0.8);
  c.laterHumanCapitalFactor = c.humanCapitalBase.power(country.service.humanCapital, 0.5);

  // Output value gained per unit of technology each year, less the value of
  // the capital that is still there when the gain arrives.
  const double r = country.interestRate;
  const double outputValue = country.service.output * c.world.prices.servicePrice +
                             country.industry.output * c.world.prices.industryPrice +
                             country.resourceOutput * c.world.prices.resourcePrice;
  const double capitalValue =
      (country.service.capital + country.industry.capital + country.resourceCapital) *
      c.capitalUnitCost;
  PowerBase& grown = c.interestGrowth;
  PowerLadder& depreciated = c.depreciationKept;
  const double grownTen = grown.raisedTo(10);
  double discount = 1 / (grownTen * r);
  c.firstNetValue = outputValue * discount - depreciated.raisedTo(10) * capitalValue / grownTen;
  for (int j = 1; j <= 10; ++j) {
    discount = discount / (1 + r);
    double net = outputValue * discount -
                 depreciated.raisedTo(j + 10) * capitalValue / grown.raisedTo(j + 10);
    if (net < 0) {
      net = 0;
    }
    c.laterNetValue[j] = net;
  }
  c.researchReady = true;
}

// ln(Power(s, 1)). Power(s, 1) is exp(ln s), which is s itself for most s;
// then its logarithm is the ln s already in hand, bit for bit, and only the
// other cases need the second logarithm.
double logOfPowerOne(double s) {
  if (s > 0) {
    const double y = std::log(s);
    const double power = std::exp(1 * y);
    return power == s ? y : naturalLog(power);
  }
  return naturalLog(Power(s, 1));
}

// Technology gain of smoothed research level s; `humanCapitalFactor` is the
// human capital raised to the exponent of the year.
double technologyGain(const InvestmentContext& c, double s, double humanCapitalFactor) {
  return logOfPowerOne(s) * c.world.diffusionCoefficient / c.rootMeanTechnology *
         humanCapitalFactor;
}

ResearchGains computeResearchGains(const InvestmentContext& c, double x) {
  ResearchGains gains;
  double s = (Power(x, 1) + 4 * c.country.smoothedResearch) / 5;
  gains[0] = technologyGain(c, s, c.firstHumanCapitalFactor);
  for (int j = 1; j <= 10; ++j) {
    s = 4 * s / 5;
    if (s < 1) {
      s = 1;
    }
    gains[j] = technologyGain(c, s, c.laterHumanCapitalFactor);
  }
  return gains;
}

// A capital annuity with more terms than this (a depreciation rate below
// 1e-6) sums the rest in closed form: summed one by one, a rate of 1e-12 at
// an interest rate near 0 takes up to a trillion terms.
constexpr double summedAnnuityTerms = 1e6;

// Term L of the capital annuity, (1 - delta)^(L-1) (1 + r)^-L, from the two
// bases.
double annuityTerm(PowerLadder& kept, PowerBase& discounted, double L) {
  return kept.raisedTo(L - 1) * discounted.raisedTo(-L);
}

// Terms first .. last of the capital annuity, a geometric series with ratio
// q = (1 - delta) / (1 + r): (term first - term last+1) / (1 - q), or the
// count of terms times the first when q is 1. 1 - q is formed from the same
// two bases as the terms; their difference is exact.
double annuityTail(double depreciationRate, double interestRate, PowerLadder& kept,
                   PowerBase& discounted, double first, double last) {
  const double firstTerm = annuityTerm(kept, discounted, first);
  const double ratioGap =
      ((1 + interestRate) - (1 - depreciationRate)) / (1 + interestRate);
  if (ratioGap == 0) {
    return firstTerm * (last - first + 1);
  }
  return (firstTerm - annuityTerm(kept, discounted, last + 1)) / ratioGap;
}

}  // namespace

namespace {

// The discount (1 + r)^-L of term L: from the foreign annuity at this r and
// delta where the memory has one. That annuity raised a PowerBase of
// 1 + interestRate, the same double as `discounted`'s base (its key is this
// r, bit for bit), to the same -L: the same exp of the same product, so the
// same double. It was computed before (in this year's outflows, or an
// earlier year's), where a fault would have stopped the run.
double annuityDiscount(PowerBase& discounted, const ForeignAnnuity* known, double L) {
  if (known != nullptr && L <= known->terms) {
    return known->discounts[static_cast<int>(L)];
  }
  return discounted.raisedTo(-L);
}

double summedAnnuity(double depreciationRate, double interestRate, PowerLadder& kept,
                     PowerBase& discounted, const ForeignAnnuity* known) {
  const double terms = std::trunc(1 / depreciationRate);
  double sum = 0;
  double previous = HUGE_VAL;
  // L is a real because trunc(1 / delta) can exceed every integer type.
  for (double L = 1; L <= terms; L += 1) {
    if (L > summedAnnuityTerms) {
      sum += annuityTail(depreciationRate, interestRate, kept, discounted, L, terms);
      break;
    }
    const double term = kept.raisedTo(L - 1) * annuityDiscount(discounted, known, L);
    const double next = sum + term;
    // The terms form a geometric sequence: once one is smaller than the one
    // before, all later ones are smaller still, and a term too small to
    // change the sum leaves it unchanged to the end (with a tiny
    // depreciation rate there are billions of terms).
    if (next == sum && term < previous) {
      break;
    }
    sum = next;
    previous = term;
  }
  return sum;
}

// The capital annuity with the powers of 1 + r from `interestGrowth`, whose
// base is 1 + interestRate.
double capitalAnnuity(double depreciationRate, double interestRate, InvestmentMemory& memory,
                      PowerBase& interestGrowth) {
  return memory.capitalAnnuities.get({depreciationRate, interestRate}, [&] {
    return summedAnnuity(depreciationRate, interestRate,
                         memory.depreciationLadder(1 - depreciationRate), interestGrowth,
                         memory.foreignAnnuities.find({interestRate, depreciationRate}));
  });
}

}  // namespace

double capitalAnnuity(double depreciationRate, double interestRate, InvestmentMemory& memory) {
  PowerBase interestGrowth(1 + interestRate);
  return capitalAnnuity(depreciationRate, interestRate, memory, interestGrowth);
}

InvestmentContext makeInvestmentContext(int year, const CountryRecord& country,
                                        const PlanningWorld& world, InvestmentMemory& memory,
                                        ExplorationFactors& exploration) {
  InvestmentContext c{
      .country = country,
      .year = year,
      .world = world,
      .interestGrowth = PowerBase(1 + country.interestRate),
      .depreciationKept = memory.depreciationLadder(1 - world.depreciationRate),
      .explorationKept = exploration,
  };
  // In this order, the order of their possible arithmetic stops.
  // The wage and rent enter without the real-to-nominal factor.
  c.capitalUnitCost = capitalCreationCost(country.wageRate, country.rentRate, world.prices.resourcePrice,
                                          country.industry.technology,
                                          country.service.humanCapital, c.humanCapitalBase);
  // The annuity's powers of 1 + r come from the context's base, the same
  // double 1 + r: its logarithm, taken at the annuity's first power, serves
  // the education, exploration and research values too.
  c.capitalAnnuity = capitalAnnuity(world.depreciationRate, country.interestRate, memory,
                                    c.interestGrowth);
  c.meanTechnology =
      (country.industry.technology + country.service.technology + country.resourceTechnology) /
      3;
  c.environmentWeight = environmentWeight(world.welfareIncomeBase, country.smoothedIncome);
  return c;
}

SectorReturns sectorReturns(InvestmentContext& c) {
  const CountryRecord& country = c.country;
  const double serviceValue = c.world.prices.servicePrice * country.service.output *
                              country.service.capitalExponent / country.service.capital;
  double industryValue = c.world.prices.industryPrice * country.industry.output *
                         country.industry.capitalExponent / country.industry.capital;
  if (c.environmentWeight > pollutionChargeWeight) {
    const double before = plannedEmissions(c, country.industry.output, country.consumption);
    const double after = plannedEmissions(
        c,
        (country.industry.capitalExponent / country.industry.capital + 1) *
            country.industry.output,
        country.consumption);
    industryValue = industryValue - plannedConsumptionEquivalent(c, before, after);
  }
  const double resourceValue = c.world.prices.resourcePrice * country.resourceOutput *
                               country.resourceCapitalExponent / country.resourceCapital;
  const double C = c.capitalUnitCost, A = c.capitalAnnuity;
  return {.service = serviceValue / C * A - 1,
          .industry = industryValue / C * A - 1,
          .resource = resourceValue / C * A - 1};
}

double educationReturn(InvestmentContext& c, double x) {
  if (!(x > 0)) {
    return 0;
  }
  prepareEducation(c);
  const double spending = x / (c.country.pop6to17 * 12) + c.averageEducationSpending;
  return (outputValue(c, humanCapitalReached(c, spending)) - c.baseOutputValue) / x *
             c.educationAnnuity -
         1;
}

double discoveries(InvestmentContext& c, double x) {
  prepareExploration(c);
  return c.discoveries.get(
      {x}, [&] { return discoveryFromEffort(x / c.explorationUnitCost, c.discoveryDamping); });
}

double explorationGain(InvestmentContext& c, double r1, double r0) {
  prepareExploration(c);
  const double output1 = r1 == c.baseReserve ? c.baseResourceOutput : resourceOutputAt(c, r1);
  const double output0 = r0 == c.baseReserve ? c.baseResourceOutput : resourceOutputAt(c, r0);
  return (output1 - output0) * c.world.prices.resourcePrice * c.fiveYearDiscount;
}

double explorationReturn(InvestmentContext& c, double x) {
  if (!(x > 0)) {
    return 0;
  }
  prepareExploration(c);
  return explorationGain(c, c.baseReserve + discoveries(c, x), c.baseReserve) / x - 1;
}

double researchGain(InvestmentContext& c, double xHigh, double xLow) {
  prepareResearch(c);
  // The lower level first: in the cut-back search it is the higher level of
  // the slice before, still in the cache.
  const ResearchGains low = c.researchGains.get({xLow}, [&] { return computeResearchGains(c, xLow); });
  const ResearchGains& high =
      c.researchGains.get({xHigh}, [&] { return computeResearchGains(c, xHigh); });
  double gain = (high[0] - low[0]) * c.firstNetValue;
  for (int j = 1; j <= 10; ++j) {
    gain = gain + (high[j] - low[j]) * c.laterNetValue[j];
  }
  return gain;
}

double researchReturn(InvestmentContext& c, double x) {
  if (x > 1) {
    c.latestResearchGain = researchGain(c, x, 0);
  }
  if (x > 0.000001) {
    return c.latestResearchGain / x - 1;
  }
  return 0;
}

double plannedEmissions(InvestmentContext& c, double industryOutput, double consumption) {
  const CountryRecord& country = c.country;
  return c.emissions.get({industryOutput, consumption}, [&] {
    return pollutionEmissions(industryOutput, consumption, country.population,
                              country.smoothedIncome, c.world.richLaggardIncome, c.world.middleIncome,
                              c.welfarePowers.consumptionBase);
  });
}

double plannedAbatedShare(InvestmentContext& c, double z) {
  return c.abatedShares.get({z}, [z] { return abatedShare(z); });
}

double plannedConsumptionEquivalent(InvestmentContext& c, double p0, double p1) {
  const CountryRecord& country = c.country;
  return consumptionEquivalentAtWeight(country.consumption, country.population, p0, p1,
                                       c.environmentWeight, country.environmentCapacity,
                                       c.welfarePowers);
}

double abatementReturn(InvestmentContext& c, double x) {
  const CountryRecord& country = c.country;
  const double emissions = plannedEmissions(c, country.industry.output, country.consumption);
  const double left = (1 - plannedAbatedShare(c, x / emissions)) * emissions;
  c.latestEmissions = emissions;
  if (x != 0) {
    return plannedConsumptionEquivalent(c, left, emissions) / x - 1;
  }
  return 0;
}
