// The world account of foreign direct investment from the five investing
// countries (rich1 .. middle3, source index 1..5) into the two poor countries
// (poor index 1 = poor1, 2 = poor2). Amounts in current world prices.
#pragma once

#include <array>

struct FdiAccount {
  double pendingFunds = 0;        // funds waiting to be placed in the poor countries this year
  double stock = 0;               // outstanding value of the foreign direct investment
  double sourceWageRate = 0;      // funds-weighted wageRate of the investing countries
  double sourceRentRate = 0;      // funds-weighted rentRate
  double sourceInterestRate = 0;  // funds-weighted interestRate
  double sourceTechnology = 0;    // funds-weighted service.technology
  double sourceHumanCapital = 0;  // funds-weighted service.humanCapital
  double sourceRealToNominal = 0; // funds-weighted realToNominal
  double capitalCost = 0;         // cost of one unit of capital bought with the funds
  std::array<double, 6> sourceShare{};    // [1..5] shares of rich1..middle3 in the stock
  std::array<double, 3> serviceInflow{};  // [1..2] placed this year in the service sector of poor1, poor2
  std::array<double, 3> industryInflow{}; // [1..2] placed in the industry sectors
  std::array<double, 3> resourceInflow{}; // [1..2] placed in the resource sectors
};
