#include "investment/investmentAllocation.h"

#include "investment/investmentReturns.h"

namespace {

constexpr int passCount = 7;

double atLeastZero(double value) { return value < 0 ? 0 : value; }

// The rates of return of the seven kinds, as the passes left them.
struct KindReturns {
  double education = 0, service = 0, industry = 0, resource = 0;
  double exploration = 0, research = 0, abatement = 0;
};

// The amounts at which the four amount-dependent returns are evaluated.
struct TrialAmounts {
  double research = 0, exploration = 0, education = 0, abatement = 0;
};

// Shares the savings among the seven kinds in proportion to their returns;
// when nothing pays, the savings are consumed.
void shareSavings(CountryRecord& country, const KindReturns& r) {
  const double total = r.education + r.service + r.industry + r.resource + r.exploration +
                       r.research + r.abatement;
  if (total != 0) {
    country.educationInvestment = country.savings * r.education / total;
    country.serviceInvestment = country.savings * r.service / total;
    country.industryInvestment = country.savings * r.industry / total;
    country.resourceInvestment = country.savings * r.resource / total;
    country.explorationSpending = country.savings * r.exploration / total;
    country.researchSpending = country.savings * r.research / total;
    country.abatementSpending = country.savings * r.abatement / total;
  } else {
    country.educationInvestment = 0;
    country.serviceInvestment = 0;
    country.industryInvestment = 0;
    country.resourceInvestment = 0;
    country.explorationSpending = 0;
    country.researchSpending = 0;
    country.abatementSpending = 0;
    country.savings = 0;
    country.consumption = (1 - country.educationShare) * country.realGdp;
  }
}

// One pass: the four amount-dependent returns at the trial amounts, every
// return floored at 0, the savings shared by them, and the trial amounts
// moved halfway to the amounts shared.
void sharingPass(InvestmentContext& context, CountryRecord& country, KindReturns& r,
                 TrialAmounts& trial, double& emissions) {
  r.research = researchReturn(context, trial.research);
  r.exploration = explorationReturn(context, trial.exploration);
  if (trial.education > 0) {
    r.education = educationReturn(context, trial.education);
    // Education keeps the full amount's return but tries a quarter less
    // when that would pay better.
    if (educationReturn(context, 0.75 * trial.education) > r.education) {
      trial.education = 0.75 * trial.education;
    }
  } else {
    r.education = 0;
  }
  r.abatement = abatementReturn(context, trial.abatement);
  emissions = context.latestEmissions;

  r.education = atLeastZero(r.education);
  r.service = atLeastZero(r.service);
  r.industry = atLeastZero(r.industry);
  r.resource = atLeastZero(r.resource);
  r.exploration = atLeastZero(r.exploration);
  r.research = atLeastZero(r.research);
  r.abatement = atLeastZero(r.abatement);
  shareSavings(country, r);

  trial.research = (trial.research + country.researchSpending) / 2;
  trial.exploration = (trial.exploration + country.explorationSpending) / 2;
  trial.education = (trial.education + country.educationInvestment) / 2;
  trial.abatement = (trial.abatement + country.abatementSpending) / 2;
}

// Exploration: the spending cut from 70 % down in steps of 10 % while the
// slice cut would have paid; the search stops at the first slice that does
// not (its return, left in `explorationReturn`, is negative), and 5 % more
// is cut. Returns the cut.
double explorationCut(InvestmentContext& context, const CountryRecord& country,
                      double& explorationReturn) {
  const double spending = country.explorationSpending;
  double cut = 0;
  if (spending > 0) {
    const double base = country.initialResourceReserve + country.cumulativeDiscoveries;
    int k = 1;
    while (k < 8 && explorationReturn >= 0) {
      cut = (0.8 - 0.1 * k) * spending;
      explorationReturn = explorationGain(context, base + discoveries(context, spending),
                                          base + discoveries(context, spending - cut)) /
                              cut -
                          1;
      k = k + 1;
    }
    if (k == 8 && explorationReturn >= 0) {
      cut = 0;  // every slice paid
    }
    if (cut > 0) {
      cut = cut + 0.05 * spending;
    }
  }
  return cut;
}

// A search for the part of a spending that pays: its cut and the marginal
// return of the last step tried (1 when the search did not run).
struct SpendingCut {
  double cut = 0;
  double marginalReturn = 1;
};

// Abatement: the kept spending raised from 10 % of it in steps of 1 % while
// each step's pollution saving is worth more than the average return on the
// money; everything above the last paying step is cut.
SpendingCut abatementCut(InvestmentContext& context, const CountryRecord& country,
                         double emissions) {
  const double spending = country.abatementSpending;
  SpendingCut result;
  double& cut = result.cut;
  double& marginal = result.marginalReturn;
  if (spending > 0) {
    const double P = emissions;
    int k = 1;
    while (k < 90 && marginal > 0) {
      cut = (0.9 - 0.01 * k) * spending;
      const double pollutionKept = (1 - plannedAbatedShare(context, (spending - cut) / P)) * P;
      const double pollutionStepBelow =
          (1 - plannedAbatedShare(context, ((k - 1) * 0.01 + 0.1) * spending / P)) * P;
      marginal = plannedConsumptionEquivalent(context, pollutionKept, pollutionStepBelow) /
                     ((spending * 0.01) * (1 + country.averageReturn)) -
                 1;
      k = k + 1;
    }
    if (k == 90 && marginal > 0) {
      cut = 0;  // every step paid
    }
    if (cut > 0) {
      cut = cut + 0.01 * spending;
    }
  }
  return result;
}

// Research: the same search as for abatement, from 60 % of the spending up
// in steps of 1 %.
SpendingCut researchCut(InvestmentContext& context, const CountryRecord& country) {
  const double spending = country.researchSpending;
  SpendingCut result;
  double& cut = result.cut;
  double& marginal = result.marginalReturn;
  if (spending > 0) {
    int k = 1;
    while (k < 40 && marginal > 0) {
      cut = (0.4 - 0.01 * k) * spending;
      const double gain = researchGain(context, (0.6 + 0.01 * k) * spending,
                                       ((k - 1) * 0.01 + 0.6) * spending);
      marginal = gain / ((spending * 0.01) * (1 + country.averageReturn)) - 1;
      k = k + 1;
    }
    if (k == 40 && marginal > 0) {
      cut = 0;  // every step paid
    }
    if (cut > 0) {
      cut = cut + 0.01 * spending;
    }
  }
  return result;
}

// A kind that already receives money gets its share of a cut, in
// proportion to its return among the `returns` of the receiving kinds.
void addShareOfCut(double& amount, double cut, double kindReturn, double returns) {
  if (amount > 0) {
    amount = amount + cut * kindReturn / returns;
  }
}

// The exploration and abatement cuts go to the kinds that receive money
// (education, the three sectors, research) by their returns, or back to
// consumption when none does.
void redistributeExplorationAndAbatement(CountryRecord& country, const KindReturns& r,
                                         double explorationSpending, double explorationCut,
                                         double abatementSpending, double abatementCut) {
  const int receivers = (country.educationInvestment > 0) + (country.industryInvestment > 0) +
                        (country.serviceInvestment > 0) + (country.resourceInvestment > 0) +
                        (country.researchSpending > 0);
  country.explorationSpending = explorationSpending - explorationCut;
  country.abatementSpending = abatementSpending - abatementCut;
  if (receivers > 0) {
    const double cut = explorationCut + abatementCut;
    const double returns = r.education + r.industry + r.service + r.resource + r.research;
    addShareOfCut(country.educationInvestment, cut, r.education, returns);
    addShareOfCut(country.industryInvestment, cut, r.industry, returns);
    addShareOfCut(country.serviceInvestment, cut, r.service, returns);
    addShareOfCut(country.resourceInvestment, cut, r.resource, returns);
    addShareOfCut(country.researchSpending, cut, r.research, returns);
  } else {
    country.savings = country.savings - explorationCut - abatementCut;
    country.consumption = country.consumption + explorationCut + abatementCut;
  }
}

// The research cut goes to education and the three sectors by their
// returns, or back to consumption when none receives money.
void redistributeResearch(CountryRecord& country, const KindReturns& r, double spending,
                          double cut) {
  country.researchSpending = spending - cut;
  if (country.educationInvestment > 0 || country.industryInvestment > 0 ||
      country.serviceInvestment > 0 || country.resourceInvestment > 0) {
    const double returns = r.education + r.industry + r.service + r.resource;
    addShareOfCut(country.educationInvestment, cut, r.education, returns);
    addShareOfCut(country.industryInvestment, cut, r.industry, returns);
    addShareOfCut(country.serviceInvestment, cut, r.service, returns);
    addShareOfCut(country.resourceInvestment, cut, r.resource, returns);
  } else {
    country.savings = country.savings - cut;
    country.consumption = country.consumption + cut;
  }
}

}  // namespace

void allocateInvestment(int year, CountryRecord& country, const PlanningProgress& progress,
                        const PlanningWorld& world, InvestmentMemory& memory,
                        ExplorationFactors& exploration) {
  InvestmentContext context = makeInvestmentContext(year, country, world, memory, exploration);
  const SectorReturns sector = sectorReturns(context);
  KindReturns r{.service = sector.service, .industry = sector.industry, .resource = sector.resource};
  TrialAmounts trial{.research = 0.4 * country.savings,
                     .exploration = 0.7 * country.savings,
                     .education = 0.7 * country.savings,
                     .abatement = 0.7 * country.savings};
  double emissions = 0;  // of the last pass, at the consumption of that moment
  for (int pass = 0; pass < passCount; ++pass) {
    progress.passBegun(pass, trial.research);
    sharingPass(context, country, r, trial, emissions);
  }
  progress.passesDone();

  const double explorationSpending = country.explorationSpending;
  const double explored = explorationCut(context, country, r.exploration);
  country.averageReturn = (r.education + r.industry + r.service + r.resource) / 4;
  const double abatementSpending = country.abatementSpending;
  const SpendingCut abated = abatementCut(context, country, emissions);
  if ((explored > 0 && explorationSpending > 0) || (abated.cut > 0 && abatementSpending > 0)) {
    redistributeExplorationAndAbatement(country, r, explorationSpending, explored,
                                        abatementSpending, abated.cut);
  }
  const double researchSpending = country.researchSpending;
  const SpendingCut researched = researchCut(context, country);
  if (researched.cut > 0) {
    redistributeResearch(country, r, researchSpending, researched.cut);
  }

  // A search that did not run leaves its marginal return at 1.
  r.abatement = abated.marginalReturn >= 0 ? (r.abatement + abated.marginalReturn) / 2
                                           : r.abatement / 2;
  r.research = researched.marginalReturn >= 0 ? (r.research + researched.marginalReturn) / 2
                                              : r.research / 2;
  country.averageReturn = (r.exploration + r.education + r.industry + r.service + r.resource +
                           r.research + r.abatement) /
                          7;
}
