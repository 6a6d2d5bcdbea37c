// The world's supply and demand of the three goods in a year, which travel
// together from the world market to the price adjustment and the reports.
#pragma once

// Units of each good.
struct WorldBalances {
  double resourceSupply = 0, resourceDemand = 0;
  double serviceSupply = 0, serviceDemand = 0;
  double industrySupply = 0, industryDemand = 0;
};
