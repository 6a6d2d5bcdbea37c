/*
 * Turns education spending per child into the skill of new workers, and sets the benchmarks,
 * income means and interest rates that place countries by income. Human capital moves slowly,
 * since only one entering cohort a year brings in the new skill, read off a curve that depends on
 * the benchmarks. The year number steers each routine: benchmarks and income means stop changing
 * after the first years, while the interest rate only starts to move in year 5.
 */
#include "markets/humanCapital.h"

#include "markets/skillForEducation.h"
#include "model/recentResults.h"

void updateHumanCapital(int year, CountryRecord& country, const EducationBenchmarks& educationBenchmarks,
                        const StartHumanCapitals& startHumanCapitals, double richLeaderIncome,
                        double& newHumanCapital) {
  // Entries 1 to 12 run from the oldest year to the current one; element 0 is unused.
  std::array<double, 13>& history = country.educationHistory;
  const double spending = country.realGdp * country.educationShare;
  if (year == 1) {
    // The years before the first are taken to have spent like year 1,
    // without education out of savings.
    for (int k = 1; k <= 11; ++k) {
      history[k] = spending / country.pop6to17;
    }
  } else {
    // Ascending order matters: each entry is read before it is overwritten, and the oldest year
    // drops out.
    for (int k = 1; k <= 11; ++k) {
      history[k] = history[k + 1];
    }
  }
  history[12] = (country.educationInvestment + spending) / country.pop6to17;

  double sum = 0;
  for (int k = 1; k <= 12; ++k) {
    sum += history[k];
  }
  const double averageSpending = sum / 12;

  // The 64-year-olds leave the working ages and the 17-year-olds enter them.
  const double stayers = country.pop18to64 - country.cohort[64];
  const double entrants = country.cohort[17];
  RecentPowers<1> richRoot;
  const double skill =
      skillForEducation(educationBenchmarks, startHumanCapitals, averageSpending, richRoot);
  // The service sector's old level stands for all three sectors, which get the same value below.
  // With 98 stayers at 2 and 2 entrants at 3, the level becomes 2.02.
  const double level =
      (entrants * skill + stayers * country.service.humanCapital) /
      (stayers + entrants);

  country.service.humanCapital = level;
  country.industry.humanCapital = level;
  country.resourceHumanCapital = level;
  newHumanCapital = level;

  // Raised after this year's spending went into the history, so the new share does not alter the
  // skill just computed.
  if (year >= 5 && country.educationShare < 0.055 &&
      country.realGdp / country.population >= richLeaderIncome) {
    country.educationShare = 0.055;
  }
}

namespace {

// Mean of perChild[first..last], summed in country order.
double groupMean(const ByCountry& perChild, int first, int last) {
  double sum = 0;
  for (int c = first; c <= last; ++c) {
    sum += perChild[c];
  }
  return sum / (last - first + 1);
}

}  // namespace

void updateEducationBenchmarks(int year, EducationBenchmarks& educationBenchmarks,
                               const Countries& countries) {
  double& poorEducationBenchmark = educationBenchmarks.poorEducationBenchmark;
  double& middleEducationBenchmark = educationBenchmarks.middleEducationBenchmark;
  double& richEducationBenchmark = educationBenchmarks.richEducationBenchmark;
  if (year > 5) {
    return;  // the benchmarks are settled after year 5
  }
  ByCountry perChild{};
  for (int c = 1; c <= countryCount; ++c) {
    const CountryRecord& country = countries[c];
    if (year <= 2 || c >= 6) {
      perChild[c] = country.realGdp * country.educationShare / country.pop6to17;
    } else {
      // From year 3 the rich and middle countries' spending, with education
      // out of savings, is smoothed with their group's benchmark.
      const double benchmark =
          c <= 2 ? richEducationBenchmark : middleEducationBenchmark;
      // This reads the old benchmarks, so they may only be renewed after the loop. In year 3, a
      // rich benchmark of 120 with both countries spending 240 gives 130 each, and the benchmark
      // becomes (2 x 120 + 130) / 3, about 123.3.
      perChild[c] = (11 * benchmark +
                     (country.realGdp * country.educationShare +
                      country.educationInvestment) /
                         country.pop6to17) /
                    12;
    }
  }
  const double richMean = groupMean(perChild, 1, 2);
  const double middleMean = groupMean(perChild, 3, 5);
  const double poorMean = groupMean(perChild, 6, 7);
  if (year <= 2) {
    // Year 2 replaces the values of year 1.
    richEducationBenchmark = richMean;
    middleEducationBenchmark = middleMean;
    poorEducationBenchmark = poorMean;
  } else {
    richEducationBenchmark =
        ((year - 1) * richEducationBenchmark + richMean) / year;
    middleEducationBenchmark =
        ((year - 1) * middleEducationBenchmark + middleMean) / year;
    poorEducationBenchmark =
        ((year - 1) * poorEducationBenchmark + poorMean) / year;
  }
}

void averageIncomePerHead(int year, double& incomeIndexElement, double incomePerHead) {
  if (year == 1) {
    incomeIndexElement = incomePerHead;
  } else if (year <= 4) {
    // In year 2 the old value has weight 0 and is dropped. Incomes of 10, 12, 20 and 22 give 10,
    // 12, 16 and 18.
    incomeIndexElement =
        ((year - 2) * incomeIndexElement + incomePerHead) / (year - 1);
  }
}

void setInterestRate(int year, double& interestRate, const GroupIncomes& incomes,
                     double incomePerHead) {
  if (year < 5) {
    return;  // the input rate stands in the first years
  }
  const double x1 = incomes.poorLeaderIncome, x2 = incomes.middleIncome, x3 = incomes.richLaggardIncome;
  const double y = incomePerHead;
  if (y < x1) {
    interestRate = 0.11;
  } else if (x1 <= y && y < x2) {
    // The branch condition implies x1 < x2, so the divisor is above zero. With x1 = 10, x2 = 20
    // and y = 15 the rate is 0.095, halfway between 0.11 and 0.08.
    interestRate = (0.11 * x2 - 0.08 * x1 - 0.03 * y) / (x2 - x1);
  } else if (x2 <= y && y < x3) {
    interestRate = (0.08 * x3 - 0.05 * x2 - 0.03 * y) / (x3 - x2);
  } else if (y >= x3) {
    interestRate = 0.05;
  }
}
