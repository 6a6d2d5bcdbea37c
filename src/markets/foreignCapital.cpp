/*
 * Moves the earnings of foreign-owned capital from the poor countries to the investors and turns
 * placed funds into sector capital. Repatriation has to run for the poor countries before any
 * distribution, because distribution reads the summed profits and the depreciated stock it leaves
 * in the earnings record. Reinvested profits return to the shared account, whose inflows and
 * capital cost the last step reads.
 */
#include "markets/foreignCapital.h"

void repatriateForeignEarnings(CountryRecord& poor, FdiAccount& account, ForeignEarnings& earnings,
                               double depreciationRate) {
  const double foreignCapital = poor.service.foreignShare * poor.service.capital +
                                poor.industry.foreignShare * poor.industry.capital +
                                poor.resourceForeignShare * poor.resourceCapital;
  // The rent rate is in current prices, so `paid` is real and is divided back for nominal GDP:
  // rent 0.1, ratio 2 and foreign capital 50 take 10 off real and 5 off nominal GDP.
  const double paid = poor.rentRate * poor.realToNominal * foreignCapital;
  poor.nominalGdp = poor.nominalGdp - paid / poor.realToNominal;
  poor.realGdp = poor.realGdp - paid;
  account.stock = account.stock * 0.92 * (1 - depreciationRate);
  // A snapshot is needed because distribution adds to the stock investor by investor; holdings
  // based on the live stock would depend on their order.
  earnings.depreciatedFdiStock = account.stock;
  earnings.repatriatedProfits = earnings.repatriatedProfits + paid;
}

void distributeForeignEarnings(CountryRecord& investor, int index, FdiAccount& account,
                               const ForeignEarnings& earnings) {
  const double repatriatedProfits = earnings.repatriatedProfits;
  const double sourceShare = account.sourceShare[index];
  const double fdiConsumptionShare = investor.fdiConsumptionShare;
  const double realToNominal = investor.realToNominal;
  investor.fdiIncome =
      repatriatedProfits * sourceShare * fdiConsumptionShare / realToNominal;
  // With profits 100, source share 0.25, consumption share 0.4 and ratio 2, 15 is reinvested in
  // real terms, while 5 nominal (10 real) goes home as income.
  const double reinvested =
      repatriatedProfits * sourceShare * (1 - fdiConsumptionShare);
  investor.nominalGdp = investor.nominalGdp + investor.fdiIncome;
  investor.realGdp = investor.realGdp + investor.fdiIncome * realToNominal;
  account.stock = account.stock + reinvested;
  account.pendingFunds = account.pendingFunds + reinvested;
  investor.fdiHoldings = sourceShare * earnings.depreciatedFdiStock + reinvested;
}

void applyForeignInvestment(CountryRecord& poor, const FdiAccount& account, int index) {
  double& serviceForeignShare = poor.service.foreignShare;
  double& serviceCapital = poor.service.capital;
  double& industryForeignShare = poor.industry.foreignShare;
  double& industryCapital = poor.industry.capital;
  double& resourceForeignShare = poor.resourceForeignShare;
  double& resourceCapital = poor.resourceCapital;
  const double capitalCost = account.capitalCost;
  // Foreign-owned capital carried over from last year loses 8 %.
  const double serviceForeign = serviceForeignShare * serviceCapital * 0.92;
  const double industryForeign = industryForeignShare * industryCapital * 0.92;
  const double resourceForeign =
      resourceForeignShare * resourceCapital * 0.92;

  // The names above are references into the record, so the carried-over foreign capital must be
  // found before these lines raise the capitals.
  industryCapital += account.industryInflow[index] / capitalCost;
  serviceCapital += account.serviceInflow[index] / capitalCost;
  resourceCapital += account.resourceInflow[index] / capitalCost;
  poor.totalCapital = industryCapital + serviceCapital + resourceCapital;

  // Capital 100 with share 0.2 carries over 18.4; an inflow of 30 at cost 2 adds 15, giving 33.4 /
  // 115, about 0.29. The enlarged capital is the divisor and must not be zero.
  serviceForeignShare =
      (account.serviceInflow[index] / capitalCost + serviceForeign) /
      serviceCapital;
  industryForeignShare =
      (account.industryInflow[index] / capitalCost + industryForeign) /
      industryCapital;
  resourceForeignShare =
      (account.resourceInflow[index] / capitalCost + resourceForeign) /
      resourceCapital;
  poor.service.newForeignShare =
      (account.serviceInflow[index] / capitalCost) / serviceCapital;
  poor.industry.newForeignShare =
      (account.industryInflow[index] / capitalCost) / industryCapital;
  poor.resourceNewForeignShare =
      (account.resourceInflow[index] / capitalCost) / resourceCapital;
}
