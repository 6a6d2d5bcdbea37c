/*
 * Checks a yearly migration step on small numbers that can be followed by hand. MigrationWorld
 * fills the countries from index 1 up, and its migrate() computes the flows, saves the young
 * adults, takes the emigrants out, settles the arrivals and then updates population, skills and
 * fertility. The order matters: the flows and the saved young adults must come from cohorts that
 * have not been reduced yet. The later tests call computeMigrationFlows and settleImmigrants
 * directly. Rates and head counts are mostly binary fractions, so many results can be compared
 * exactly.
 */
#include "population/migrationFlows.h"

#include <gtest/gtest.h>


namespace {

constexpr int origin = 3;       // middle1
constexpr int destination = 1;  // rich1

// middle1 sends all its emigrants to rich1: with the rate 1/8, its cohorts
// 20..29 of 48 and 30..34 of 64 give 60 + 40 = 100 emigrants.
struct MigrationWorld {
  Countries countries;
  CountryMatrix flow20to29{}, flow30to34{}, destinationShare{};
  ByCountry emigrationRate{};
  // Entry 0 is a filler, because the countries are numbered from 1.
  ByCountry newHumanCapital{0, 4, 4, 1, 1, 1, 0.5, 0.5};
  ByCountry originFertility20to29{0, 0.1, 0.1, 0.3, 0.3, 0.3, 0.4, 0.4};
  ByCountry originFertility30to34{0, 0.05, 0.05, 0.2, 0.2, 0.2, 0.3, 0.3};
  YoungAdults youngAdultsBefore{};

  MigrationWorld() {
    for (int c = 1; c <= countryCount; ++c) {
      CountryRecord& country = countries[c];
      country.cohort.fill(100);
      country.pop18to64 = 4700;
      country.labourForce = 5000;
      country.service.humanCapital = newHumanCapital[c];
      country.fertility20to29 = originFertility20to29[c];
      country.fertility30to34 = originFertility30to34[c];
    }
    Cohorts& sender = countries[origin].cohort;
    for (int age = 20; age <= 29; ++age) sender[age] = 48;
    for (int age = 30; age <= 34; ++age) sender[age] = 64;
    destinationShare[origin][destination] = 1;
    emigrationRate[origin] = 0.125;
  }

  // The yearly migration step for the single origin.
  void migrate(int year) {
    CountryRecord& sender = countries[origin];
    computeMigrationFlows(year, flow20to29, flow30to34, sender.pastEmigration, destinationShare,
                          sender.cohort, emigrationRate[origin], origin);
    // Settling works from the sizes before departure: 48 * 0.125 = 6 leave per age, but a cohort
    // already cut to 42 would give 5.25.
    saveYoungAdults(youngAdultsBefore, sender.cohort);
    applyEmigration(sender.cohort, emigrationRate[origin]);
    CohortsByCountry cohorts{};
    // The pointers lead into the countries themselves, so settling changes their cohorts directly.
    for (int c = 1; c <= countryCount; ++c) cohorts[c] = &countries[c].cohort;
    settleImmigrants(cohorts, youngAdultsBefore, destinationShare, emigrationRate[origin],
                     origin);
    // Of the calls here only absorbMigrants gets the whole record, so pop18to64 and labourForce
    // change in this loop. It runs for the origin too, whose 100 departures must be subtracted.
    for (int c = 1; c <= countryCount; ++c) {
      absorbMigrants(countries[c], flow20to29, flow30to34, newHumanCapital,
                     originFertility20to29, originFertility30to34, c);
    }
  }
};

TEST(Migration, HundredEmigrantsLeaveAndAQuarterOfThemArrive) {
  int year = 5;
  MigrationWorld world;

  world.migrate(year);

  EXPECT_EQ(world.flow20to29[origin][destination], 60);
  EXPECT_EQ(world.flow30to34[origin][destination], 40);
  // 100 emigrants / 5 = 20, starting from no past emigration.
  EXPECT_EQ(world.countries[origin].pastEmigration[destination], 20);  // a fifth in year 5

  const CountryRecord& sender = world.countries[origin];
  const CountryRecord& receiver = world.countries[destination];
  for (int age = 20; age <= 34; ++age) {
    const double before = age <= 29 ? 48 : 64;
    EXPECT_EQ(sender.cohort[age], before * 0.875) << "age " << age;
    // An eighth leaves and a quarter of that arrives, 1/32 in all: 48 gives 1.5 and 64 gives 2 per
    // age. Summed over the ages, that is 15 + 10 = 25 arrivals.
    EXPECT_EQ(receiver.cohort[age], 100 + before / 32) << "age " << age;
  }
  // Ages 19 and 35 lie just outside the migrating ages 20 to 34 and must not move.
  EXPECT_EQ(sender.cohort[19], 100);
  EXPECT_EQ(receiver.cohort[35], 100);
  EXPECT_EQ(sender.pop18to64, 4600);
  EXPECT_EQ(sender.labourForce, 4900);
  EXPECT_EQ(receiver.pop18to64, 4725);
  EXPECT_EQ(receiver.labourForce, 5025);
  for (int c : {2, 4, 5, 6, 7}) {
    EXPECT_EQ(world.countries[c].pop18to64, 4700) << "country " << c;
  }
}

TEST(Migration, ArrivalsMixTheirHumanCapitalAndFertilityIn) {
  int year = 5;
  MigrationWorld world;

  world.migrate(year);

  const CountryRecord& receiver = world.countries[destination];
  // 4700 natives at 4 and 25 arrivals at middle1's 1
  const double humanCapital = (4 * 4700 + 25 * 1) / 4725.0;
  EXPECT_DOUBLE_EQ(receiver.service.humanCapital, humanCapital);
  EXPECT_LT(receiver.service.humanCapital, 4);
  // The world sets only the service sector's human capital, so these two values must have been
  // written by the migration step.
  EXPECT_EQ(receiver.industry.humanCapital, receiver.service.humanCapital);
  EXPECT_EQ(receiver.resourceHumanCapital, receiver.service.humanCapital);
  // 500 native women aged 20-29 at 0.1 and 15 arrivals at 0.3; 250 native
  // women aged 30-34 at 0.05 and 10 arrivals at 0.2
  EXPECT_DOUBLE_EQ(receiver.fertility20to29, (500 * 0.1 + 15 * 0.3) / 515);
  EXPECT_DOUBLE_EQ(receiver.fertility30to34, (250 * 0.05 + 10 * 0.2) / 260);

  // Countries that receive nobody keep their skills and fertility.
  for (int c : {2, 3, 4, 5, 6, 7}) {
    const CountryRecord& country = world.countries[c];
    EXPECT_DOUBLE_EQ(country.service.humanCapital, world.newHumanCapital[c]) << c;
    EXPECT_DOUBLE_EQ(country.fertility20to29, world.originFertility20to29[c]) << c;
    EXPECT_DOUBLE_EQ(country.fertility30to34, world.originFertility30to34[c]) << c;
  }
}

// Before year 15 the old stock is weighted with (year - 1) / year, so 10 becomes 8 in year 5. From
// year 15 the weight stays at 0.9; 14/15 would give 9.33 instead of 9.
TEST(ComputeMigrationFlows, WithoutEmigrationPastFlowsDecay) {
  const struct {
    int year;
    double pastEmigration;
  } cases[] = {{5, 8}, {14, 10 * 13.0 / 14}, {15, 9}, {60, 9}};
  for (const auto& c : cases) {
    int year = c.year;
    MigrationWorld world;
    world.emigrationRate[origin] = 0;
    ByCountry& past = world.countries[origin].pastEmigration;
    past[destination] = 10;

    computeMigrationFlows(year, world.flow20to29, world.flow30to34, past, world.destinationShare,
                          world.countries[origin].cohort, 0, origin);

    EXPECT_DOUBLE_EQ(past[destination], c.pastEmigration) << "year " << c.year;
  }
}

// An origin that is itself a destination of another origin gets its
// arrivals on top of its already reduced cohorts.
TEST(SettleImmigrants, ArrivalsComeOnTopOfTheDepartures) {
  MigrationWorld world;
  CohortsByCountry cohorts{};
  for (int c = 1; c <= countryCount; ++c) cohorts[c] = &world.countries[c].cohort;
  CountryMatrix share{};
  share[6][3] = 0.5;
  share[6][4] = 0.5;
  YoungAdults poorBefore{};
  // 320 * 0.25 = 80 leave per age, half of them to each destination, and a quarter of those 40
  // arrive: 10 per age.
  poorBefore.fill(320);

  applyEmigration(world.countries[3].cohort, 0.125);
  settleImmigrants(cohorts, poorBefore, share, 0.25, 6);

  EXPECT_EQ(world.countries[3].cohort[25], 48 * 0.875 + 10);
  EXPECT_EQ(world.countries[4].cohort[25], 110);
  EXPECT_EQ(world.countries[4].cohort[19], 100);
  EXPECT_EQ(world.countries[6].cohort[25], 100);  // nobody returns home
}

}  // namespace
