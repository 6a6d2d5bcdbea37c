#include "markets/optimalSupply.h"

#include "model/power.h"

double optimalSectorOutput(double labourExponent, double resourceExponent,
                           double productivity, double technology,
                           double humanCapital, double capital,
                           double capitalExponent, double wage,
                           double resourcePrice, double price) {
  const double alpha = labourExponent;
  const double beta = resourceExponent;
  const double e = 1 / (1 - alpha - beta);
  return Power(productivity * technology * Power(humanCapital, alpha) *
                   Power(capital, capitalExponent),
               e) *
         Power(beta / resourcePrice, beta * e) *
         Power(alpha / wage, alpha * e) * Power(price, (alpha + beta) * e);
}

double optimalResourceSupply(double humanCapital, double labourExponent,
                             double wage, double productivity,
                             double technology, double capital,
                             double capitalExponent, double reserve,
                             double experienceExponent, double experience,
                             double price) {
  const double alpha = labourExponent;
  const double f = 1 / (1 - alpha);
  return Power(humanCapital * alpha / wage, alpha * f) *
         Power(productivity * technology * reserve *
                   Power(capital, capitalExponent) *
                   Power(experience, experienceExponent),
               f) *
         Power(price, alpha * f);
}
