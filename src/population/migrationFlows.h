// The year's flows of emigrants from the middle and poor countries, their
// departure and arrival in the cohorts, and what each country's working-age
// population, human capital and fertility make of the people it lost and
// gained. Of the emigrants who leave an origin one quarter arrive; the rest
// leave the modelled world.
#pragma once

#include <array>

#include "model/countryRecord.h"

// The cohorts 20..34 of an origin before the year's emigration; element a is
// the cohort of age a, elements below 20 are unused.
using YoungAdults = std::array<double, 35>;

// The cohorts of the seven countries by country index 1..7 (element 0
// unused), so that migrants can be settled in any of them.
using CohortsByCountry = std::array<Cohorts*, countryCount + 1>;

// Row `origin` of both flow tables from its cohorts 20..29 and 30..34, the
// destination shares and the emigration rate; smooths the flows into
// `pastEmigration` (the running mean counting the years before 5 as 0 while
// the year is below 15, then nine tenths of the old value plus one tenth of
// the new).
void computeMigrationFlows(int year, CountryMatrix& flow20to29, CountryMatrix& flow30to34,
                           ByCountry& pastEmigration,
                           const CountryMatrix& destinationShare,
                           const Cohorts& cohort, double emigrationRate,
                           int origin);

// Copies the cohorts 20..34.
void saveYoungAdults(YoungAdults& youngAdultsBefore, const Cohorts& cohort);

// Takes the emigrants out of the cohorts 20..34.
void applyEmigration(Cohorts& cohort, double emigrationRate);

// Adds the quarter of the origin's emigrants that arrives to the cohorts
// 20..34 of every destination, in proportion to the origin's cohorts before
// emigration.
void settleImmigrants(const CohortsByCountry& cohorts,
                      const YoungAdults& youngAdultsBefore,
                      const CountryMatrix& destinationShare,
                      double emigrationRate, int origin);

// Adjusts the working-age population and labour force of country
// `countryIndex` by its departures and arrivals, mixes the arrivals' human
// capital (their origin's, before migration) into its own, and the arrivals'
// fertility of the ages 20-34 (their origin's at its last review) into its
// native women's, each arriving migrant counting in full and each native
// woman as half of her cohort.
void absorbMigrants(CountryRecord& country, const CountryMatrix& flow20to29,
                    const CountryMatrix& flow30to34,
                    const ByCountry& newHumanCapital,
                    const ByCountry& originFertility20to29,
                    const ByCountry& originFertility30to34, int countryIndex);
