// Rates of return of the seven domestic investment kinds of one country:
// the present value of what one unit of money spent on the kind brings,
// minus 1. The three sector returns need no amount; education, exploration,
// research and abatement are evaluated at a trial amount.
#pragma once

#include <array>

#include "model/countryRecord.h"
#include "investment/investmentMemory.h"
#include "investment/planningWorld.h"
#include "markets/optimalSupply.h"
#include "markets/resourceDiscovery.h"
#include "model/recentResults.h"
#include "welfare/welfare.h"

// The eleven technology gains of one research level x: element 0 for the
// year after the spending (human-capital exponent 0.8), elements 1..10 for
// the ten later years as the smoothed research level decays (exponent 0.5).
using ResearchGains = std::array<double, 11>;

// Everything the returns of one planning call share: the country (read
// live, since the planner changes its consumption during the call), the
// world values, the quantities computed once per call and the few values
// that one call carries from one evaluation to the next. Made by
// makeInvestmentContext; lives for one call of allocateInvestment.
struct InvestmentContext {
  const CountryRecord& country;
  int year;

  PlanningWorld world;  // its depreciation rate is written delta below

  // 1 + r and 1 - delta, whose logarithms the capital annuity and the
  // education, exploration and research values share. The powers of
  // 1 - delta are the run's (in its InvestmentMemory), shared with the
  // other planning calls.
  PowerBase interestGrowth;       // 1 + r
  PowerLadder& depreciationKept;  // 1 - delta
  // The logarithm of the human capital (all three sectors have the same),
  // which the capital cost, education, exploration and research each raise
  // to their exponents.
  RecentBases<1> humanCapitalBase{};

  double capitalUnitCost = 0;    // C: cost of one unit of new capital
  double capitalAnnuity = 0;     // A: discounted, depreciating yield of one unit of capital
  double meanTechnology = 0;     // mean of the three sectors' technology levels
  double environmentWeight = 0;  // weight of environment quality in welfare

  // The research return of a trial amount in (0.000001, 1] uses the gain
  // last computed for a larger amount in this call; 0 until there is one.
  double latestResearchGain = 0;
  // Emissions at the consumption of the moment, as the latest abatement
  // return found them.
  double latestEmissions = 0;

  // Values the returns and the searches ask for again and again, kept for
  // their next identical use (see RecentResults): the emissions at an
  // (industry output, consumption), the abated share at a ratio of spending
  // to emissions, and the powers of the welfare comparisons.
  RecentResults<double, 2> emissions{};
  RecentResults<double, 1, 3> abatedShares{};
  WelfarePowers welfarePowers{};

  // Per-call constants of each kind, computed on the kind's first use so
  // that a call that never evaluates a kind never meets its faults.
  bool educationReady = false;
  double averageEducationSpending = 0;  // per school-age child, this year and the 11 before
  double adultWeight = 0;               // working-age people staying on: pop18to64 - cohort[64]
  double entrantWeight = 0;             // one year's school leavers: pop6to17 / 12
  double adultHumanCapital = 0;         // adultWeight x service.humanCapital
  double skillWeightTotal = 0;          // adultWeight + entrantWeight
  double serviceValueScale = 0, industryValueScale = 0, resourceValueScale = 0;  // output value per h^exponent
  double baseOutputValue = 0;           // output value at the average spending
  RecentResults<double, 1, 3> outputValues{};  // by human capital (the passes repeat it)
  RecentPowers<1> richBenchmarkRoot{};  // (2 x rich benchmark)^0.5 of the skill curve
  double educationAnnuity = 0;          // discounted working life of a school leaver

  bool explorationReady = false;
  ExplorationFactors& explorationKept;  // the country's, for its discovery of the year
  double explorationUnitCost = 0;   // U: spending that finds the first unit of reserve
  double discoveryDamping = 0;      // falls as the discoveries so far grow
  double projectedExperience = 0;   // resource experience five years ahead
  double fiveYearDiscount = 0;      // discount of an output gain that starts in five years
  double baseReserve = 0;           // initial reserve plus all discoveries so far
  ReserveSupplyFactors reserveFactors{};  // of the resource output, but for the reserve's
  double baseResourceOutput = 0;    // resource output at baseReserve
  // The cut-back search alternates between the full spending and a cut one.
  RecentResults<double> discoveries{};      // by spending
  RecentResults<double> resourceOutputs{};  // by reserve

  bool researchReady = false;
  double rootMeanTechnology = 0;         // meanTechnology^0.5
  double firstHumanCapitalFactor = 0;    // service.humanCapital^0.8
  double laterHumanCapitalFactor = 0;    // service.humanCapital^0.5
  double firstNetValue = 0;              // value of the first year's gain per unit of technology
  std::array<double, 11> laterNetValue{};  // [1..10] the same for the later years, at least 0
  // The gains of the two research levels asked for last (the passes ask
  // for no research each time, the cut-back search for each level twice in
  // a row).
  RecentResults<ResearchGains> researchGains{};
};

// Computes the quantities shared by all returns (C, A, mean technology,
// environment weight), with the values of `memory`, the run's; the
// exploration factors go to `exploration`, the country's.
InvestmentContext makeInvestmentContext(int year, const CountryRecord& country,
                                        const PlanningWorld& world, InvestmentMemory& memory,
                                        ExplorationFactors& exploration);

// Sum over L = 1..trunc(1 / delta) of (1 - delta)^(L-1) (1 + r)^-L; 0 when
// there is no whole term. Terms past the millionth are summed in closed form.
// Kept in `memory` by (delta, r), with the powers of 1 - delta.
double capitalAnnuity(double depreciationRate, double interestRate, InvestmentMemory& memory);

struct SectorReturns {
  double service = 0, industry = 0, resource = 0;
};

// Returns of capital in the three sectors. While the environment weight is
// above 0.45 the industry return is charged with the welfare cost of the
// pollution that the extra output causes.
SectorReturns sectorReturns(InvestmentContext& context);

// Return of education spending x (0 for x <= 0): the value of the output
// that the better-educated school leavers add over their working lives.
double educationReturn(InvestmentContext& context, double x);

// New reserve found with exploration spending x.
double discoveries(InvestmentContext& context, double x);
// Present value of the extra resource output with reserve r1 instead of r0.
double explorationGain(InvestmentContext& context, double r1, double r0);
// Return of exploration spending x (0 for x <= 0).
double explorationReturn(InvestmentContext& context, double x);

// Present value of the technology gain of research spending xHigh over xLow.
double researchGain(InvestmentContext& context, double xHigh, double xLow);
// Return of research spending x: 0 up to 0.000001; above 1 the gain over no
// research is computed (and kept), in between the kept gain is used.
double researchReturn(InvestmentContext& context, double x);

// Return of abatement spending x (0 for x = 0): the consumption that would
// make up, in welfare, for the pollution it removes, per unit spent. The
// emissions are always computed (and kept in latestEmissions), so zero
// emissions stop the run even for x = 0.
double abatementReturn(InvestmentContext& context, double x);

// Emissions of the country with industry output `industryOutput` at
// consumption `consumption` (the planner changes only these two).
double plannedEmissions(InvestmentContext& context, double industryOutput, double consumption);
// abatedShare(z), kept for a repeated z.
double plannedAbatedShare(InvestmentContext& context, double z);
// consumptionEquivalentAtWeight for the country at its consumption of the
// moment, with the context's environment weight.
double plannedConsumptionEquivalent(InvestmentContext& context, double p0, double p1);
