// Profit-maximising output of a sector at given prices, with its capital
// fixed. The world market and the investment planner both use them.
#pragma once

// Output of a goods sector that chooses labour and resource input to
// maximise profit at wage `wage`, resource price `resourcePrice` and its own
// price `price`.
double optimalSectorOutput(double labourExponent, double resourceExponent,
                           double productivity, double technology,
                           double humanCapital, double capital,
                           double capitalExponent, double wage,
                           double resourcePrice, double price);

// Output of a resource sector that chooses labour to maximise profit at wage
// `wage` and resource price `price`, with reserve `reserve` and production
// experience `experience`.
double optimalResourceSupply(double humanCapital, double labourExponent,
                             double wage, double productivity,
                             double technology, double capital,
                             double capitalExponent, double reserve,
                             double experienceExponent, double experience,
                             double price);
