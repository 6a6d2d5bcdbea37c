// Values of the three income groups that travel together.
#pragma once

// One value for each income group: the education benchmarks (spending per
// school-age child typical of the group) or the human capitals of rich1,
// middle1 and poor1 as read from the input.
struct GroupValues {
  double rich = 0;
  double middle = 0;
  double poor = 0;
};

// The income levels of the country groups, real GDP per head; fixed from
// year 5.
struct GroupIncomes {
  double richLeader = 0;   // the larger of rich1's and rich2's
  double richLaggard = 0;  // the smaller of them
  double middle = 0;       // the mean of middle1 .. middle3
  double poorLeader = 0;   // the larger of poor1's and poor2's
};
