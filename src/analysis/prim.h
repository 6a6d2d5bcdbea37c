// Scenario discovery by PRIM (Friedman and Fisher's patient rule
// induction): boxes of factor ranges in which the runs of interest (the
// cases) are dense, found by peeling off thin slices and pasting back.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Limits of a box, one [low, high] per factor, both ends inside.
struct Box {
  std::vector<double> low;
  std::vector<double> high;
  bool holds(std::span<const std::vector<double>> factors, size_t run) const;
};

struct BoxStep {
  Box box;
  int runs = 0;      // inside the box
  int cases = 0;     // of them, the runs of interest
  double coverage;   // cases inside / all cases
  double density;    // cases inside / runs inside
  double mass;       // runs inside / all runs
  int restricted;    // factors whose limits are inside their range
};

struct PrimSettings {
  double peel = 0.05;         // share of a box's runs a peel takes off
  double paste = 0.05;        // share of its runs a paste may add
  double leastMass = 0.05;    // peeling stops at boxes with fewer runs than this share
  double significance = 0.05; // restrictions of the chosen box with a quasi-p-value this high are dropped
  int step = -1;              // the box of the trajectory to choose; -1: the highest coverage times density
};

struct PrimResult {
  std::vector<BoxStep> trajectory;  // from the whole range on, each box peeled and pasted
  size_t chosen = 0;                // settings.step, or the box of the highest coverage times density
  // The chosen box less the restrictions that chance explains (`dropped`,
  // in the order they were dropped), the least significant first while one
  // has a quasi-p-value of at least settings.significance.
  BoxStep box;
  std::vector<size_t> dropped;
  // By factor, for that box: whether its limits restrict the factor, and
  // the quasi-p-value of that restriction: the chance that a box with its
  // runs holds as many cases or more if the cases were as dense as in the
  // box without it (one-sided binomial); NaN when not restricted.
  std::vector<bool> restricts;
  std::vector<double> quasiP;
  int cases = 0;
  int runs = 0;
};

// The runs PRIM looks at: `factors[f][r]` factor f's value in run r,
// `isCase[r]` whether run r is of interest, and each factor's runs in the
// order of its values, sorted once for every PRIM on these runs or on
// resamples of them.
class PrimRuns {
 public:
  PrimRuns(std::span<const std::vector<double>> factors, const std::vector<bool>& isCase);
  std::span<const std::vector<double>> factors;
  const std::vector<bool>& isCase;
  std::vector<std::vector<std::uint32_t>> byValue;  // by factor: run indices, lowest value first
};

// PRIM on the runs, each counted `weights[r]` times (as often as a
// resample draws it; none: once each), as on a table that repeats each run
// so often. Throws std::invalid_argument for no runs, std::out_of_range
// for a settings.step beyond the trajectory.
PrimResult prim(const PrimRuns& runs, const PrimSettings& settings = {}, std::span<const std::uint32_t> weights = {});

// The same on runs sorted for this one call.
PrimResult prim(std::span<const std::vector<double>> factors, const std::vector<bool>& isCase,
                const PrimSettings& settings = {});
