// The points of an ensemble: each run's factor values, drawn by the design's
// sampling method, with the block and point that Morris and Saltelli
// designs are analysed by.
#pragma once

#include <memory>
#include <vector>

#include "designs/design.h"

struct Variant {
  int run = 0;    // 1, 2, ... in the order of the design
  int block = 0;  // Morris trajectory or Saltelli base point (1, 2, ...; replicate r holds
                  // blocks (r - 1) N + 1 .. r N); else the run
  int point = 0;  // Morris 0..g for g groups (each factor its own without groups); Saltelli
                  // 0 = A, 1 = B, 1 + i = A with group i from B, g + 1 + i = B with group i
                  // from A (second order); else 0
  std::vector<double> unit;    // the point in the unit cube, one coordinate per factor
  std::vector<double> values;  // the factors' values at it
};

// The fewest samples a method takes.
int leastSamples(Sampling sampling);

// Factors a method can take at most (Sobol points come in at most 3667
// dimensions, a Saltelli design uses two of them per factor).
int mostFactors(Sampling sampling);

// Runs the design makes: samples, the grid's product of levels, r (g + 1)
// Morris or R N (g + 2) Saltelli runs for g groups of factors (R
// replicates; R N (2g + 2) with second-order points).
long long runCount(const Design& design);

// Whether the variants keep their points in the unit cube (the analysis of
// a Morris design reads its steps from them) or only the factors' values
// (what runs need).
enum class UnitPoints { kept, dropped };

// The runs of a design one at a time, in the design's order, reproducible
// from its seed. It holds what the next run needs, not the runs made: a
// point, a Morris trajectory or a Saltelli block; a Latin hypercube's
// strata (4 bytes a run a factor); a crossed design's current scenario.
class VariantStream {
 public:
  explicit VariantStream(const Design& design, UnitPoints units = UnitPoints::kept);
  ~VariantStream();
  VariantStream(VariantStream&&) noexcept;
  VariantStream& operator=(VariantStream&&) noexcept;

  // The next run into `variant`, whose storage is reused; false after the last.
  bool next(Variant& variant);

  class Source;

 private:
  std::unique_ptr<Source> source_;
};

// Every run of the design, as the stream makes them.
std::vector<Variant> makeVariants(const Design& design, UnitPoints units = UnitPoints::kept);

// A factor's value at unit coordinate u in [0, 1].
double factorValue(const Factor& factor, double u);

// Morris's step in the unit cube for p levels: p / (2 (p - 1)).
double morrisDelta(int levels);
