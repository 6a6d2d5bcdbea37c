// Human capital renewed by the cohort entering working age, the education
// benchmarks of the first years, the per-country income means of the first
// years and the interest rates set by income class.
#pragma once

#include "model/countryRecord.h"
#include "model/groupValues.h"

// Moves the education history on by a year, reads the entrants' skill off
// the education curve at the twelve-year mean spending per child, and sets
// the three sectors' human capital (and the country's `newHumanCapital`
// element) to the mean of stayers at the old level and entrants at the new.
// From year 5 on, a country at or above `richLeaderIncome` spends at least
// 0.055 of its real GDP on education.
void updateHumanCapital(int year, CountryRecord& country, const EducationBenchmarks& educationBenchmarks,
                        const StartHumanCapitals& startHumanCapitals, double richLeaderIncome,
                        double& newHumanCapital);

// Years 1 to 5: the group means of education spending per school-age child
// (in years 3 to 5 folded into a running mean of the year's benchmarks).
void updateEducationBenchmarks(int year, EducationBenchmarks& educationBenchmarks,
                               const Countries& countries);

// Years 1 to 4: the running mean of real GDP per head over years 2 to 4
// (year 1's value is replaced in year 2).
void averageIncomePerHead(int year, double& incomeIndexElement, double incomePerHead);

// From year 5 on: 0.11 below the poor leader's income, falling linearly to
// 0.08 at the middle income and 0.05 at the rich laggard's, and 0.05 above.
void setInterestRate(int year, double& interestRate, const GroupIncomes& incomes,
                     double incomePerHead);
