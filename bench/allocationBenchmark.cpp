// Time of one investment planning call for a rich country.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "investment/investmentAllocation.h"
#include "investment/sampleCountry.h"
#include "worldDirectories.h"

namespace {

void allocateOneCountry(benchmark::State& state) {
  const int year = 2;
  const CountryRecord sample = sampleCountry();
  const PlanningWorld w;

  for (auto _ : state) {
    CountryRecord country = sample;  // each call plans the same year afresh
    allocateInvestment(year, country, {}, w.depreciationRate, w.servicePrice,
                       w.industryPrice, w.resourcePrice, w.workingLifeExpectancy,
                       w.poorEducationBenchmark, w.middleEducationBenchmark,
                       w.richEducationBenchmark, w.richStartHumanCapital,
                       w.middleStartHumanCapital, w.poorStartHumanCapital,
                       w.diffusionCoefficient, w.richLaggardIncome,
                       w.welfareIncomeBase, w.middleIncome);
    benchmark::DoNotOptimize(country.averageReturn);
  }
}

}  // namespace

BENCHMARK(allocateOneCountry)->Unit(benchmark::kMicrosecond);
