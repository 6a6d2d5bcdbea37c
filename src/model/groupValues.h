// Values of the three income groups that travel together.
#pragma once

// The group means of education spending per school-age child.
struct EducationBenchmarks {
  double poorEducationBenchmark = 0;
  double middleEducationBenchmark = 0;
  double richEducationBenchmark = 0;
};

// The human capitals of rich1, middle1 and poor1 as read from the input:
// the skill levels the education benchmarks stand for.
struct StartHumanCapitals {
  double richStartHumanCapital = 0;
  double middleStartHumanCapital = 0;
  double poorStartHumanCapital = 0;
};

// The income levels of the country groups, real GDP per head; fixed from
// year 5.
struct GroupIncomes {
  double richLeaderIncome = 0;   // the larger of rich1's and rich2's
  double richLaggardIncome = 0;  // the smaller of them
  double middleIncome = 0;       // the mean of middle1 .. middle3
  double poorLeaderIncome = 0;   // the larger of poor1's and poor2's
};
