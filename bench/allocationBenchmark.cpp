// Time of one investment planning call for a rich country.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "investment/investmentAllocation.h"
#include "investment/sampleCountry.h"
#include "reports/reportFile.h"
#include "worldDirectories.h"

namespace {

void allocateOneCountry(benchmark::State& state) {
  const int year = 2;
  Console console;
  const CountryRecord sample = sampleCountry();
  const PlanningWorld w;
  ReportFile report{std::fopen("/dev/null", "w"), "/dev/null"};
  // The planner's progress lines go to standard output; keep them out of
  // the benchmark's own report while the loop runs.
  const SilencedOutput silenced;

  for (auto _ : state) {
    CountryRecord country = sample;  // each call plans the same year afresh
    allocateInvestment(year, country, report, console, w.depreciationRate, w.servicePrice,
                       w.industryPrice, w.resourcePrice, w.workingLifeExpectancy,
                       w.poorEducationBenchmark, w.middleEducationBenchmark,
                       w.richEducationBenchmark, w.richStartHumanCapital,
                       w.middleStartHumanCapital, w.poorStartHumanCapital,
                       w.diffusionCoefficient, w.richLaggardIncome,
                       w.welfareIncomeBase, w.middleIncome);
    benchmark::DoNotOptimize(country.averageReturn);
  }

  std::fclose(report.handle);
}

}  // namespace

BENCHMARK(allocateOneCountry)->Unit(benchmark::kMicrosecond);
