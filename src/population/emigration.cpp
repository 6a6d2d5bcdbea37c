#include "population/emigration.h"

#include "model/power.h"
#include "reports/fieldWriter.h"

void clearMigrationMatrix(CountryMatrix& matrix) {
  for (int origin = 1; origin <= countryCount; ++origin) {
    for (int destination = 1; destination <= countryCount; ++destination) {
      matrix[origin][destination] = 0;
    }
  }
}

double unflooredEmigrationRate(double x) { return 0.15 * (1 - Power(x, -0.7)); }

double computeEmigrationRate(double x, ReportFile& migrantsFile) {
  const double rate = unflooredEmigrationRate(x);
  writeText(migrantsFile, reportLayout::emigrationSegments[0].text);
  writeFields(migrantsFile, reportLayout::emigrationFields, {rate, x});
  endLine(migrantsFile);
  return x < 1 ? 0 : rate;
}

void computeEntryBarriers(ByCountry& entryBarrier, double crowding,
                          double elderlyShare, const ByCountry& skillLevel,
                          int countryIndex) {
  // The same for every origin (the loop always runs, so this is its first use).
  const double homeFactor = Power(crowding, 0.2) * (1 - Power(elderlyShare, 0.25));
  for (int origin = 1; origin <= countryCount; ++origin) {
    entryBarrier[origin] = homeFactor * Power(skillLevel[countryIndex] / skillLevel[origin], 1.5);
  }
}

void collectBarriers(ByCountry& barrierAbroad, double b1, double b2, double b3,
                     double b4, double b5, double b6, double b7) {
  barrierAbroad[1] = b1;
  barrierAbroad[2] = b2;
  barrierAbroad[3] = b3;
  barrierAbroad[4] = b4;
  barrierAbroad[5] = b5;
  barrierAbroad[6] = b6;
  barrierAbroad[7] = b7;
}

void computeDestinationShares(CountryMatrix& destinationShare, int origin,
                              const ByCountry& pastEmigration,
                              const ByCountry& expectedWage,
                              const ByCountry& skillLevel,
                              const ByCountry& barrierAbroad) {
  ByCountry weight{};
  for (int k = 1; k <= countryCount; ++k) {
    const double wageRatio = expectedWage[k] / expectedWage[origin];
    if (!(wageRatio > 1)) {
      weight[k] = 0;  // also the origin itself, whose ratio is 1
      continue;
    }
    // A low-skilled origin (human capital at most 1.65 squared) facing a
    // destination with at least twice its human capital feels the barrier
    // eleven times as heavily.
    const double barrierExponent =
        Power(skillLevel[k] / skillLevel[origin], 2) >= 2 && skillLevel[origin] <= 1.65
            ? -2.2
            : -0.2;
    const double attraction =
        Power(wageRatio, 0.5) * Power(skillLevel[origin] / skillLevel[k], 0.2);
    if (pastEmigration[k] == 0) {
      weight[k] = attraction;
    } else {
      weight[k] = (attraction * Power(pastEmigration[k], 0.4)) *
                  Power(barrierAbroad[k], barrierExponent);
    }
  }
  double sum = 0;
  for (int k = 1; k <= countryCount; ++k) {
    sum = sum + weight[k];
  }
  for (int k = 1; k <= countryCount; ++k) {
    destinationShare[origin][k] = sum != 0 ? weight[k] / sum : 0;
  }
}
