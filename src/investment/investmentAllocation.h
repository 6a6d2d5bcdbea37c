// The yearly sharing of a country's savings among its seven domestic
// investment kinds: education, service, industry and resource capital,
// exploration, research and abatement.
#pragma once

#include "investment/planningMemory.h"
#include "model/countryRecord.h"
#include "reports/console.h"
#include "reports/reportFile.h"

// Shares `savings` in proportion to the kinds' returns over seven passes in
// which the trial amounts move halfway to the amounts allocated; then cuts
// back exploration, abatement and research where their last slices do not
// pay and gives the money cut to the other kinds in proportion to their
// returns (or, when none has an amount, back to consumption). Sets the seven
// amounts and `averageReturn`, may change `savings` and `consumption`,
// writes to `console` a line per pass and one with the country's name, and
// appends the country's nine numbers to `reportFile` without ending the line.
// Values the run's earlier calls computed with the same operands are read
// from `memory`, and the ones this call computes are added to it; without a
// memory nothing is kept from other calls.
void allocateInvestment(int year, CountryRecord& country, ReportFile& reportFile, Console& console,
                        double depreciationRate, double servicePrice,
                        double industryPrice, double resourcePrice,
                        double workingLifeExpectancy,
                        double poorEducationBenchmark,
                        double middleEducationBenchmark,
                        double richEducationBenchmark,
                        double richStartHumanCapital,
                        double middleStartHumanCapital,
                        double poorStartHumanCapital,
                        double diffusionCoefficient, double richLaggardIncome,
                        double welfareIncomeBase, double middleIncome,
                        PlanningMemory* memory = nullptr);
