// The yearly labour market of one country: a wage search that raises the
// offer in 5 % steps until the three sectors no longer want more workers
// than the labour force holds, and the lowering of the offer for next year.
#pragma once

#include <array>

#include "markets/optimalSupply.h"
#include "model/countryRecord.h"
#include "model/recentResults.h"

// The two powers of a goods sector's labour demand that depend on its labour
// and resource exponents alone, Power(alpha, (beta - 1) e) and
// Power(1 / beta, beta e) with e = 1 / (alpha + beta - 1), by (alpha, beta):
// the same for every country and year. Lives in the run's state.
struct LabourDemandMemory {
  RecentResults<std::array<double, 2>, 2, 2> exponentTerms{};
};

// Searches the wage from the offer in `wageRate`, hires the three sectors'
// demands at the wage found, and updates the unemployment rate, its running
// mean and the country's element `expectedWage` of the world array (the
// smoothed wage per unit of human capital, weighted by the chance of work).
// The sectors' constant powers are read from, and kept in, `memory`, the
// powers of the country's capital stocks and experience in `factorPowers`.
void clearLabourMarket(int year, CountryRecord& country, double resourcePrice,
                       double industryPrice, double servicePrice,
                       double& expectedWage, LabourDemandMemory& memory,
                       FactorPowers& factorPowers);

// Keeps the wage just paid in `previousWage` and cuts `wageRate` to the
// offer the next search starts from: 0.9 of it, halved again when average
// unemployment lies strictly between 0.3 and 0.6, and cut to 0.3 of that
// when it is above 0.6.
void lowerWageOffer(double averageUnemployment, double& wageRate,
                    double& previousWage);
