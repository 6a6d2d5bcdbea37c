// The observer that writes a run's twelve report files and its console
// lines, each line at the moment of the year it belongs to.
#pragma once

#include "run/runFiles.h"
#include "run/runObserver.h"

class ReportWriter final : public RunObserver {
 public:
  // Writes into the reports and the console of `files`, which must be open.
  explicit ReportWriter(RunFiles& files) : files_(files) {}

  void observe(RunMoment moment, const ModelState& state, int country) override;

 private:
  void writeStartUpLine(RunMoment moment, const ModelState& state, int country);
  void writeInvestmentLines(RunMoment moment, const ModelState& state, int country);
  void writePopulationLines(RunMoment moment, const ModelState& state, int country);

  RunFiles& files_;
};
