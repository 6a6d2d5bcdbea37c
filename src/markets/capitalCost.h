// Cost of one unit of new capital, which is made from labour, capital and
// the resource good with cost shares 0.5, 0.2 and 0.3:
// (wage / 0.5)^0.5 x (rent / 0.2)^0.2 x (resourcePrice / 0.3)^0.3 /
// (technology x humanCapital^0.5). The national accounts, the investment
// returns and the foreign-investment decision each price it with their own
// factor prices, technology and human capital.
#pragma once

#include "model/recentResults.h"

double capitalCreationCost(double wage, double rent, double resourcePrice, double technology,
                           double humanCapital);
// The same with the logarithm of the human capital from, and kept in,
// `humanCapitalBase`.
double capitalCreationCost(double wage, double rent, double resourcePrice, double technology,
                           double humanCapital, RecentBases<1>& humanCapitalBase);
