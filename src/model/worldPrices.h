// The world prices of the three goods, which travel together: one year's
// prices, or the base prices real GDP is valued at.
#pragma once

// Per unit of each good.
struct WorldPrices {
  double servicePrice = 0;
  double industryPrice = 0;
  double resourcePrice = 0;
};
