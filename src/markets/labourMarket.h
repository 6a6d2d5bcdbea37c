// The yearly labour market of one country: a wage search that raises the
// offer in 5 % steps until the three sectors no longer want more workers
// than the labour force holds, and the lowering of the offer for next year.
#pragma once

#include <array>

#include "markets/optimalSupply.h"
#include "model/countryRecord.h"
#include "model/worldPrices.h"
#include "model/recentResults.h"

// Searches the wage from the offer in `wageRate`, hires the three sectors'
// demands at the wage found, and updates the unemployment rate, its running
// mean and the country's element `expectedWage` of the world array (the
// smoothed wage per unit of human capital, weighted by the chance of work).
// The powers of the country's capital stocks and experience are read from,
// and kept in, `factorPowers`.
void clearLabourMarket(int year, CountryRecord& country, const WorldPrices& prices,
                       double& expectedWage, FactorPowers& factorPowers);

// Keeps the wage just paid in `previousWage` and cuts `wageRate` to the
// offer the next search starts from: 0.9 of it, halved again when average
// unemployment lies strictly between 0.3 and 0.6, and cut to 0.3 of that
// when it is above 0.6.
void lowerWageOffer(double averageUnemployment, double& wageRate,
                    double& previousWage);
