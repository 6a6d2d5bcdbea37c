/*
 * Takes the income of foreign-owned capital out of the host countries' GDP, shares it among the
 * investing countries and books new placements into sector capital. Repatriation has to come
 * first, because distributeForeignEarnings splits the profits and the depreciated stock that it
 * leaves behind. The totals are passed by reference and build up over repeated calls, so each
 * year's order of calls matters.
 */
#include "markets/foreignCapital.h"

void repatriateForeignEarnings(double& stock, double& realGdp,
                               double& nominalGdp, double& repatriatedProfits,
                               double& depreciatedFdiStock, double rentRate,
                               double realToNominal, double serviceForeignShare,
                               double serviceCapital,
                               double industryForeignShare,
                               double industryCapital,
                               double resourceForeignShare,
                               double resourceCapital,
                               double depreciationRate) {
  const double foreignCapital = serviceForeignShare * serviceCapital +
                                industryForeignShare * industryCapital +
                                resourceForeignShare * resourceCapital;
  // The amount is real. Nominal GDP therefore loses paid / realToNominal, which is simply the rent
  // on the foreign capital in current prices.
  const double paid = rentRate * realToNominal * foreignCapital;
  nominalGdp = nominalGdp - paid / realToNominal;
  realGdp = realGdp - paid;
  stock = stock * 0.92 * (1 - depreciationRate);
  // Overwritten by each call, so after the last one it holds the stock with every depreciation
  // applied.
  depreciatedFdiStock = stock;
  repatriatedProfits = repatriatedProfits + paid;
}

void distributeForeignEarnings(double& realGdp, double& nominalGdp,
                               double& fdiIncome, double& fdiHoldings,
                               double& pendingFunds, double& stock,
                               double repatriatedProfits, double realToNominal,
                               double sourceShare, double depreciatedFdiStock,
                               double fdiConsumptionShare) {
  // With profits of 100, a source share of 0.5, a consumption share of 0.4 and a ratio of 0.8, the
  // income is 25 in current prices, real GDP gains 20 and 30 is reinvested.
  fdiIncome =
      repatriatedProfits * sourceShare * fdiConsumptionShare / realToNominal;
  const double reinvested =
      repatriatedProfits * sourceShare * (1 - fdiConsumptionShare);
  nominalGdp = nominalGdp + fdiIncome;
  realGdp = realGdp + fdiIncome * realToNominal;
  stock = stock + reinvested;
  pendingFunds = pendingFunds + reinvested;
  // Splits the depreciated stock rather than `stock`, which by now also contains reinvested
  // profits.
  fdiHoldings = sourceShare * depreciatedFdiStock + reinvested;
}

void applyForeignInvestment(double& serviceForeignShare, double& serviceCapital,
                            double& industryForeignShare,
                            double& industryCapital,
                            double& resourceForeignShare,
                            double& resourceCapital, double& totalCapital,
                            double& serviceNewForeignShare,
                            double& industryNewForeignShare,
                            double& resourceNewForeignShare,
                            const FdiAccount& account, int index) {
  const double capitalCost = account.capitalCost;
  // Foreign-owned capital carried over from last year loses 8 %.
  const double serviceForeign = serviceForeignShare * serviceCapital * 0.92;
  const double industryForeign = industryForeignShare * industryCapital * 0.92;
  const double resourceForeign =
      resourceForeignShare * resourceCapital * 0.92;

  // The carried-over foreign amounts need the old capitals and so are taken before these
  // additions. Their 8 % loss does not reduce the sector's capital here; it only moves that part
  // out of foreign ownership.
  industryCapital += account.industryInflow[index] / capitalCost;
  serviceCapital += account.serviceInflow[index] / capitalCost;
  resourceCapital += account.resourceInflow[index] / capitalCost;
  totalCapital = industryCapital + serviceCapital + resourceCapital;

  // With capital 100, a share of 0.2 and 10 units bought, 18.4 units carry over and the share
  // becomes 28.4 / 110, about 0.258. The enlarged capital is the divisor and must not be zero.
  serviceForeignShare =
      (account.serviceInflow[index] / capitalCost + serviceForeign) /
      serviceCapital;
  industryForeignShare =
      (account.industryInflow[index] / capitalCost + industryForeign) /
      industryCapital;
  resourceForeignShare =
      (account.resourceInflow[index] / capitalCost + resourceForeign) /
      resourceCapital;
  serviceNewForeignShare =
      (account.serviceInflow[index] / capitalCost) / serviceCapital;
  industryNewForeignShare =
      (account.industryInflow[index] / capitalCost) / industryCapital;
  resourceNewForeignShare =
      (account.resourceInflow[index] / capitalCost) / resourceCapital;
}
