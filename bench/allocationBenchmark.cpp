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
  const PlanningWorld w = sampleWorld();

  for (auto _ : state) {
    CountryRecord country = sample;  // each call plans the same year afresh
    InvestmentMemory nothingKept;    // with nothing kept from other calls
    ExplorationFactors exploration;
    allocateInvestment(year, country, {}, w, nothingKept, exploration);
    benchmark::DoNotOptimize(country.averageReturn);
  }
}

}  // namespace

BENCHMARK(allocateOneCountry)->Unit(benchmark::kMicrosecond);
