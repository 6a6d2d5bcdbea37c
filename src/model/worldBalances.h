// The world's supply and demand of the three goods in a year, which travel
// together from the world market to the price adjustment and the reports.
#pragma once

// Units of the good.
struct GoodBalance {
  double supply = 0;
  double demand = 0;
};

struct WorldBalances {
  GoodBalance service;
  GoodBalance industry;
  GoodBalance resource;
};
