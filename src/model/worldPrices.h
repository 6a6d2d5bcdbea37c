// The world prices of the three goods, which travel together: one year's
// prices, or the base prices real GDP is valued at.
#pragma once

// Per unit of each good.
struct WorldPrices {
  double service = 0;
  double industry = 0;
  double resource = 0;
};
