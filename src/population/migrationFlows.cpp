/*
 * Moves migrants between countries, first in the single-age cohorts and then in each country's
 * totals and averages. Flows count everyone who leaves, while only a quarter of them are added at
 * the destination. The flows and the saved young adults must come from the same cohorts, before
 * applyEmigration shrinks them, or the arrivals by age will not match the flow tables.
 * absorbMigrants comes after settleImmigrants has run for all origins, since it expects the
 * arrivals to be in the cohorts already.
 */
#include "population/migrationFlows.h"

#include "model/ageGroups.h"

namespace {

// The range covers exactly the two flow bands, 20 to 29 and 30 to 34; change them together.
constexpr int youngestMigrant = 20;
constexpr int oldestMigrant = 34;

}  // namespace

void computeMigrationFlows(int year, CountryMatrix& flow20to29, CountryMatrix& flow30to34,
                           ByCountry& pastEmigration,
                           const CountryMatrix& destinationShare,
                           const Cohorts& cohort, double emigrationRate,
                           int origin) {
  const double young = cohortSum(cohort, 20, 29);
  const double older = cohortSum(cohort, 30, 34);
  for (int k = 1; k <= countryCount; ++k) {
    // Adds to what the table holds, so a row that was not cleared first carries its old flow into
    // this one and into the past-emigration mean below.
    flow20to29[origin][k] += (destinationShare[origin][k] * young) * emigrationRate;
  }
  for (int k = 1; k <= countryCount; ++k) {
    flow30to34[origin][k] += (destinationShare[origin][k] * older) * emigrationRate;
  }
  const double t = year;
  for (int k = 1; k <= countryCount; ++k) {
    // A running mean up to year 14, then a fixed weight of one tenth for the newest flow. Year 1
    // discards the old value, and year 5 gives (4 x old + new) / 5. The year must be at least 1,
    // as year 0 would divide by 0.
    if (year < 15) {
      pastEmigration[k] =
          (pastEmigration[k] * (t - 1) + flow20to29[origin][k] + flow30to34[origin][k]) / t;
    } else {
      pastEmigration[k] =
          (9 * pastEmigration[k] + flow20to29[origin][k] + flow30to34[origin][k]) / 10;
    }
  }}

void saveYoungAdults(YoungAdults& youngAdultsBefore, const Cohorts& cohort) {
  for (int age = youngestMigrant; age <= oldestMigrant; ++age) {
    youngAdultsBefore[age] = cohort[age];
  }
}

void applyEmigration(Cohorts& cohort, double emigrationRate) {
  for (int age = youngestMigrant; age <= oldestMigrant; ++age) {
    cohort[age] = cohort[age] * (1 - emigrationRate);
  }
}

void settleImmigrants(const CohortsByCountry& cohorts,
                      const YoungAdults& youngAdultsBefore,
                      const CountryMatrix& destinationShare,
                      double emigrationRate, int origin) {
  for (int age = youngestMigrant; age <= oldestMigrant; ++age) {
    for (int k = 1; k <= countryCount; ++k) {
      Cohorts& destination = *cohorts[k];
      // Uses the saved cohort, not the reduced one: 1000 people aged 25, share 0.5 and rate 0.04
      // add 0.25 x 1000 x 0.5 x 0.04 = 5 to the destination.
      destination[age] =
          destination[age] +
          ((0.25 * youngAdultsBefore[age]) * destinationShare[origin][k]) * emigrationRate;
    }
  }
}

void absorbMigrants(CountryRecord& country, const CountryMatrix& flow20to29,
                    const CountryMatrix& flow30to34,
                    const ByCountry& newHumanCapital,
                    const ByCountry& originFertility20to29,
                    const ByCountry& originFertility30to34, int countryIndex) {
  const int c = countryIndex;
  double arrivals20 = 0, arrivals30 = 0;
  double departures20 = 0, departures30 = 0;
  for (int k = 1; k <= countryCount; ++k) {
    // Arrivals are read down column c and departures along row c, as the tables are indexed by
    // origin first.
    arrivals20 = arrivals20 + 0.25 * flow20to29[k][c];
    arrivals30 = arrivals30 + 0.25 * flow30to34[k][c];
  }
  for (int k = 1; k <= countryCount; ++k) {
    departures20 = departures20 + flow20to29[c][k];
    departures30 = departures30 + flow30to34[c][k];
  }

  // Leavers go before the average is taken, so the country's own human capital is weighted by
  // those who stay.
  country.pop18to64 = country.pop18to64 - (departures20 + departures30);

  // Arrivals bring their origin's human capital from before this year's
  // migration, whatever order the countries are settled in.
  double humanCapitalSum = country.service.humanCapital * country.pop18to64;
  for (int k = 1; k <= countryCount; ++k) {
    humanCapitalSum = humanCapitalSum +
                      (0.25 * (flow20to29[k][c] + flow30to34[k][c])) * newHumanCapital[k];
  }
  // A mean weighted by people: 90 stayers at 2 and 10 arrivals at 1 give 190 / 100 = 1.9. Stayers
  // and arrivals together must not be 0.
  const double humanCapital =
      humanCapitalSum / (country.pop18to64 + arrivals20 + arrivals30);
  // All three sectors receive the same value, so reading the service figure above stands for the
  // whole country.
  country.service.humanCapital = humanCapital;
  country.industry.humanCapital = humanCapital;
  country.resourceHumanCapital = humanCapital;

  country.pop18to64 = (country.pop18to64 + arrivals20) + arrivals30;
  country.labourForce =
      ((country.labourForce + arrivals20) + arrivals30) - (departures20 + departures30);

  // The cohorts already hold this year's arrivals; their half is taken off
  // again to leave the native women.
  double natives20 = -arrivals20 / 2;
  for (int age = 20; age <= 29; ++age) {
    natives20 = natives20 + 0.5 * country.cohort[age];
  }
  double natives30 = -arrivals30 / 2;
  for (int age = 30; age <= 34; ++age) {
    natives30 = natives30 + 0.5 * country.cohort[age];
  }

  double births20 = country.fertility20to29 * natives20;
  double births30 = country.fertility30to34 * natives30;
  for (int k = 1; k <= countryCount; ++k) {
    births20 = births20 + (originFertility20to29[k] * 0.25) * flow20to29[k][c];
  }
  for (int k = 1; k <= countryCount; ++k) {
    births30 = births30 + (originFertility30to34[k] * 0.25) * flow30to34[k][c];
  }
  // Without arrivals the rate stays as it was, apart from rounding; otherwise the origins' rates
  // pull it toward theirs. The divisor must not be 0.
  country.fertility20to29 = births20 / (natives20 + arrivals20);
  country.fertility30to34 = births30 / (natives30 + arrivals30);
}
