#include "investment/investmentAllocation.h"

#include "investment/investmentReturns.h"

namespace {

constexpr int passCount = 7;

double atLeastZero(double value) { return value < 0 ? 0 : value; }

// A kind that already receives money gets its share of a cut, in
// proportion to its return among the `returns` of the receiving kinds.
void addShareOfCut(double& amount, double cut, double kindReturn, double returns) {
  if (amount > 0) {
    amount = amount + cut * kindReturn / returns;
  }
}

}  // namespace

void allocateInvestment(int year, CountryRecord& country, const PlanningProgress& progress,
                        const PlanningWorld& world) {
  InvestmentContext context = makeInvestmentContext(year, country, world);
  const SectorReturns sector = sectorReturns(context);
  double RS = sector.service, RI = sector.industry, RR = sector.resource;
  double RE = 0, RX = 0, R5 = 0, RA = 0;
  double emissions = 0;  // of the last pass, at the consumption of that moment

  // Trial amounts at which the four amount-dependent returns are evaluated.
  double xR = 0.4 * country.savings;
  double xX = 0.7 * country.savings;
  double xE = 0.7 * country.savings;
  double xA = 0.7 * country.savings;

  for (int pass = 0; pass < passCount; ++pass) {
    progress.passBegun(pass, xR);
    R5 = researchReturn(context, xR);
    RX = explorationReturn(context, xX);
    if (xE > 0) {
      RE = educationReturn(context, xE);
      // Education keeps the full amount's return but tries a quarter less
      // when that would pay better.
      if (educationReturn(context, 0.75 * xE) > RE) {
        xE = 0.75 * xE;
      }
    } else {
      RE = 0;
    }
    RA = abatementReturn(context, xA);
    emissions = context.latestEmissions;

    RE = atLeastZero(RE);
    RS = atLeastZero(RS);
    RI = atLeastZero(RI);
    RR = atLeastZero(RR);
    RX = atLeastZero(RX);
    R5 = atLeastZero(R5);
    RA = atLeastZero(RA);

    const double total = RE + RS + RI + RR + RX + R5 + RA;
    if (total != 0) {
      country.educationInvestment = country.savings * RE / total;
      country.serviceInvestment = country.savings * RS / total;
      country.industryInvestment = country.savings * RI / total;
      country.resourceInvestment = country.savings * RR / total;
      country.explorationSpending = country.savings * RX / total;
      country.researchSpending = country.savings * R5 / total;
      country.abatementSpending = country.savings * RA / total;
    } else {
      // Nothing pays: the savings are consumed.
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

    xR = (xR + country.researchSpending) / 2;
    xX = (xX + country.explorationSpending) / 2;
    xE = (xE + country.educationInvestment) / 2;
    xA = (xA + country.abatementSpending) / 2;
  }
  progress.passesDone();

  // Exploration: cut the spending from 70 % down in steps of 10 % while the
  // slice cut would have paid; the search stops at the first slice that
  // does not (its return is negative), and 5 % more is cut.
  const double SX = country.explorationSpending;
  double cX = 0;
  if (SX > 0) {
    const double base = country.initialResourceReserve + country.cumulativeDiscoveries;
    int k = 1;
    while (k < 8 && RX >= 0) {
      cX = (0.8 - 0.1 * k) * SX;
      RX = explorationGain(context, base + discoveries(context, SX),
                           base + discoveries(context, SX - cX)) /
               cX -
           1;
      k = k + 1;
    }
    if (k == 8 && RX >= 0) {
      cX = 0;  // every slice paid
    }
    if (cX > 0) {
      cX = cX + 0.05 * SX;
    }
  }

  country.averageReturn = (RE + RI + RS + RR) / 4;

  // Abatement: raise the kept spending from 10 % of it in steps of 1 % while
  // each step's pollution saving is worth more than the average return on
  // the money; cut everything above the last paying step.
  const double SA = country.abatementSpending;
  double cA = 0;
  double mA = 1;  // marginal return of the last abatement step tried
  if (SA > 0) {
    const double P = emissions;
    int k = 1;
    while (k < 90 && mA > 0) {
      cA = (0.9 - 0.01 * k) * SA;
      const double pollutionKept = (1 - plannedAbatedShare(context, (SA - cA) / P)) * P;
      const double pollutionStepBelow =
          (1 - plannedAbatedShare(context, ((k - 1) * 0.01 + 0.1) * SA / P)) * P;
      mA = plannedConsumptionEquivalent(context, pollutionKept, pollutionStepBelow) /
               ((SA * 0.01) * (1 + country.averageReturn)) -
           1;
      k = k + 1;
    }
    if (k == 90 && mA > 0) {
      cA = 0;  // every step paid
    }
    if (cA > 0) {
      cA = cA + 0.01 * SA;
    }
  }

  if ((cX > 0 && SX > 0) || (cA > 0 && SA > 0)) {
    const int receivers = (country.educationInvestment > 0) + (country.industryInvestment > 0) +
                          (country.serviceInvestment > 0) + (country.resourceInvestment > 0) +
                          (country.researchSpending > 0);
    country.explorationSpending = SX - cX;
    country.abatementSpending = SA - cA;
    if (receivers > 0) {
      const double cut = cX + cA;
      const double returns = RE + RI + RS + RR + R5;
      addShareOfCut(country.educationInvestment, cut, RE, returns);
      addShareOfCut(country.industryInvestment, cut, RI, returns);
      addShareOfCut(country.serviceInvestment, cut, RS, returns);
      addShareOfCut(country.resourceInvestment, cut, RR, returns);
      addShareOfCut(country.researchSpending, cut, R5, returns);
    } else {
      country.savings = country.savings - cX - cA;
      country.consumption = country.consumption + cX + cA;
    }
  }

  // Research: the same search as for abatement, from 60 % of the spending
  // up in steps of 1 %.
  const double SR = country.researchSpending;
  double cR = 0;
  double mR = 1;  // marginal return of the last research step tried
  if (SR > 0) {
    int k = 1;
    while (k < 40 && mR > 0) {
      cR = (0.4 - 0.01 * k) * SR;
      const double gain =
          researchGain(context, (0.6 + 0.01 * k) * SR, ((k - 1) * 0.01 + 0.6) * SR);
      mR = gain / ((SR * 0.01) * (1 + country.averageReturn)) - 1;
      k = k + 1;
    }
    if (k == 40 && mR > 0) {
      cR = 0;  // every step paid
    }
    if (cR > 0) {
      cR = cR + 0.01 * SR;
      country.researchSpending = SR - cR;
      if (country.educationInvestment > 0 || country.industryInvestment > 0 ||
          country.serviceInvestment > 0 || country.resourceInvestment > 0) {
        const double returns = RE + RI + RS + RR;
        addShareOfCut(country.educationInvestment, cR, RE, returns);
        addShareOfCut(country.industryInvestment, cR, RI, returns);
        addShareOfCut(country.serviceInvestment, cR, RS, returns);
        addShareOfCut(country.resourceInvestment, cR, RR, returns);
      } else {
        country.savings = country.savings - cR;
        country.consumption = country.consumption + cR;
      }
    }
  }

  // A search that did not run leaves its marginal return at 1.
  RA = mA >= 0 ? (RA + mA) / 2 : RA / 2;
  R5 = mR >= 0 ? (R5 + mR) / 2 : R5 / 2;
  country.averageReturn = (RX + RE + RI + RS + RR + R5 + RA) / 7;
}
