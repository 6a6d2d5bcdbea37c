// The cautions of an analysis: where runs left out concentrate in a
// factor's range, too few complete blocks, indices outside [0, 1].
#include <gtest/gtest.h>

#include <random>

#include <sstream>

#include "ensemble/analyse.h"
#include "analysis/cautions.h"
#include "running/ensembleDirectory.h"
#include "ensembleSupport.h"
#include "sensitivitySamples.h"

namespace fs = std::filesystem;

namespace {

TEST(Cautions, EqualRatesTestTellsConcentratedStopsFromScatteredOnes) {
  struct Case {
    QuarterCounts counts;
    bool concentrated;
  };
  // The share in each quarter counts, not the bare number. With 12 of 400 runs left out, an even
  // spread would put 3 in each quarter, so 12 in the last one stands out; with 2 of 40 it would be
  // half a run each, and both landing in one quarter can be chance. No run left out must not count
  // as concentrated, and quarters without runs must not spoil the test.
  const Case cases[] = {
      {{{64, 64, 64, 64}, {0, 0, 64, 64}}, true},  // every run in the upper half left out
      {{{64, 64, 64, 64}, {4, 6, 5, 5}}, false},   // about the same share everywhere
      {{{100, 100, 100, 100}, {0, 0, 0, 12}}, true},
      {{{10, 10, 10, 10}, {0, 0, 0, 2}}, false},  // too few to tell
      {{{64, 64, 64, 64}, {0, 0, 0, 0}}, false},
      {{{64, 0, 0, 64}, {0, 0, 0, 64}}, true},  // a list factor of two entries
  };
  for (const Case& c : cases) {
    // A small p-value means that equal rates in the quarters are unlikely, so concentration is a
    // value below the level.
    EXPECT_EQ(equalRatesPValue(c.counts) < concentrationLevel, c.concentrated)
        << c.counts.leftOut[0] << " " << c.counts.leftOut[1] << " " << c.counts.leftOut[2] << " "
        << c.counts.leftOut[3] << ": p = " << equalRatesPValue(c.counts);
  }
  // A position on a boundary belongs to the quarter above it, except at the top end: 1 goes to
  // quarter 3, as there is no quarter 4.
  EXPECT_EQ(quarterOf(0), 0);
  EXPECT_EQ(quarterOf(0.25), 1);
  EXPECT_EQ(quarterOf(1), 3);
}

TEST(Cautions, IndicesOutsideTheUnitIntervalBeyondTheirIntervalAreNamed) {
  // An index is named only if its whole interval lies outside [0, 1] as well. For c the upper end
  // 0.02 reaches back over 0, so -0.01 is passed over; for d the upper end is -0.1, so it is
  // named.
  const NamedIndex indices[] = {
      {"S1 of a", 1.143, {0.252, 1.896}},  // its interval reaches back into [0, 1]
      {"S1 of b", 2.4, {2.1, 2.6}},
      {"S1 of c", -0.01, {-0.03, 0.02}},
      {"ST of d", -0.2, {-0.3, -0.1}},
      {"S1 of e", 0.5, {0.4, 0.6}},
  };
  std::vector<std::string> cautions = rangeCautions(indices);
  ASSERT_EQ(cautions.size(), 2u);
  EXPECT_NE(cautions[0].find("S1 of b is 2.4, outside [0, 1] beyond its interval [2.1, 2.6]"), std::string::npos);
  EXPECT_NE(cautions[1].find("ST of d is -0.2"), std::string::npos);

  // The pair is complete blocks, then incomplete ones. 60 of 64 is 94 % and above the least count,
  // so nothing is said; 8 of 64 falls short in both share and count and gets a caution for each.
  EXPECT_TRUE(blockCautions({60, 4}, fewestBlocks, "blocks").empty());
  std::vector<std::string> few = blockCautions({8, 56}, fewestBlocks, "blocks");
  ASSERT_EQ(few.size(), 2u);
  EXPECT_NE(few[0].find("only 8 of 64 blocks are complete (12 %, under 90 %)"), std::string::npos) << few[0];
  EXPECT_NE(few[1].find("8 complete blocks are too few (under 32)"), std::string::npos) << few[1];
}

TEST(Cautions, StopsInPartOfARangeAreShownAndCautionedInTheSummary) {
  // 64 Saltelli blocks on [0, 1]^2: every run with x1 above 0.5 stops.
  fs::path scratch = makeScratch("cautions");
  const std::vector<FactorScale> scales = {{0, 1}, {0, 1}};
  Ensemble e = saltelliEnsemble(64, scales, [](const std::vector<double>& x) { return x[0] + x[1]; });
  std::map<long, int> stopped;
  for (size_t r = 0; r < e.runs.size(); ++r) {
    if (e.runs[r].factors[0] > 0.5) {
      stopped[static_cast<long>(r) + 1] = 30;
    }
  }
  writeEnsembleDirectory(scratch, e, {"x1", "x2"}, stopped, 0);
  AnalysisDesign design;
  design.method = DesignMethod::saltelli;
  design.methodName = "saltelli";
  design.factors = {{"x1", scales[0]}, {"x2", scales[1]}};
  design.outcomes = {{"y", "y", "world"}};
  AnalyseOptions options;
  options.bootstrap.resamples = 50;
  options.charts = false;
  testing::internal::CaptureStdout();
  // EXPECT and not ASSERT: after a failure the test must still go on to end the capture and remove
  // the scratch directory.
  EXPECT_EQ(analyseEnsemble(scratch, design, options), 0);
  std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("  factor  0-25 %  25-50 %  50-75 %  75-100 %\n"
                         "  x1         0 %      0 %    100 %     100 %\n"),
            std::string::npos)
      << printed;
  EXPECT_NE(printed.find("caution: the runs that did not complete concentrate in part of x1's range (100 % of "
                         "those in its 50-75 % quarter"),
            std::string::npos)
      << printed;
  EXPECT_EQ(printed.find("part of x2's range"), std::string::npos) << printed;
  // A Saltelli block mixes the coordinates of two base points, and one stopped run makes it
  // incomplete. Both x1 values must be at most 0.5, which holds for about a quarter of the 64
  // blocks, far under 90 %.
  EXPECT_NE(printed.find("  caution: only "), std::string::npos) << printed;
  fs::remove_all(scratch);
}

TEST(Cautions, OutcomesWithoutValuesInPartOfARangeAConstantOutcomeAndTooFewRunsInAClassAreCautioned) {
  // An outcomes file of 400 random points on [0, 1]^2 ("y" without a value
  // wherever x1 > 0.6, "flat" one value throughout), and one of 25 runs,
  // whose PAWN classes hold 2 or 3.
  struct Case {
    int runs;
    double cut;  // y has no value where x1 is above this
    std::vector<std::string> expected;
    std::vector<std::string> absent;
  };
  // Between 0.5 and 0.75 the part above 0.6 is 0.15 of 0.25, so about 60 % of that quarter lacks
  // y; this seed gives 62 %. With a cut of 1 no run lacks y, as the points stay below 1.
  const Case cases[] = {
      {400, 0.6,
       {"  caution: the runs without a value of y concentrate in part of x1's range",
        "  runs without a value, by quarter of each factor's range (share of the runs there):\n"
        "    factor  0-25 %  25-50 %  50-75 %  75-100 %\n"
        "    x1         0 %      0 %     62 %     100 %\n",
        "  caution: the outcome takes one value in all 400 runs"},
       {"part of x2's range", "as few as"}},
      {25, 1, {"  caution: the given-data measures rest on 25 runs, as few as 2 in a factor's class (under 10)"}, {}},
  };
  for (const Case& c : cases) {
    fs::path scratch = makeScratch("values");
    const std::vector<FactorScale> scales = {{0, 1}, {0, 1}};
    Ensemble e;
    std::mt19937_64 random(3);
    std::string outcomes = "run,outcome,value\n";
    for (int r = 0; r < c.runs; ++r) {
      DesignRun run;
      run.block = r + 1;
      // The top 53 bits times 2^-53 give a real in [0, 1) without rounding. The results of a
      // standard distribution may differ between libraries, which would upset the expected 62 %.
      // The braces also fix the order of the draws, x1 before x2.
      run.factors = {static_cast<double>(random() >> 11) * 0x1.0p-53, static_cast<double>(random() >> 11) * 0x1.0p-53};
      const double y = run.factors[0] + run.factors[1];
      e.outcome.push_back(y);
      outcomes += std::to_string(r + 1) + ",flat,2.5\n";
      // A run without a value is one with no row for y, not one with an empty field.
      if (run.factors[0] <= c.cut) {
        outcomes += std::to_string(r + 1) + ",y," + std::to_string(y) + "\n";
      }
      e.runs.push_back(run);
    }
    // No run is listed as stopped, so the missing values come from the outcomes file alone.
    writeEnsembleDirectory(scratch, e, {"x1", "x2"}, {}, 0);
    writeFile(scratch / "own.csv", outcomes);
    AnalysisDesign design;
    design.method = DesignMethod::other;
    design.methodName = "random";
    design.factors = {{"x1", scales[0]}, {"x2", scales[1]}};
    AnalyseOptions options;
    options.bootstrap.resamples = 50;
    options.charts = false;
    options.outcomesFile = scratch / "own.csv";
    testing::internal::CaptureStdout();
    EXPECT_EQ(analyseEnsemble(scratch, design, options), 0);
    const std::string printed = testing::internal::GetCapturedStdout();
    for (const std::string& text : c.expected) {
      EXPECT_NE(printed.find(text), std::string::npos) << text << "\n" << printed;
    }
    for (const std::string& text : c.absent) {
      EXPECT_EQ(printed.find(text), std::string::npos) << text << "\n" << printed;
    }
    fs::remove_all(scratch);
  }
}

}  // namespace
