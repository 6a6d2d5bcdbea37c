/*
 * Two generators sample factor points, evaluate the model at once and store each point beside its
 * outcome, so entry r of `runs` and entry r of `outcome` belong together. Ishigami supplies a
 * nonlinear model with closed-form indices to compare estimates against. The directory writer
 * turns such an ensemble into CSV text, holding back the results of runs chosen as stopped. Each
 * generator seeds its own random stream, so equal arguments repeat the same design.
 */
#include "sensitivitySamples.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>

namespace {

void addRun(Ensemble& ensemble, int block, int point, std::vector<double> factors, const Model& model) {
  ensemble.outcome.push_back(model(factors));
  // Moved only after the model has read the factors; swapping these two lines would evaluate an
  // empty vector.
  ensemble.runs.push_back({block, point, std::move(factors), {}});
}

// Uniform on [0, 1) from the top 53 bits: the same numbers with any library.
double unitDraw(std::mt19937_64& random) { return static_cast<double>(random() >> 11) * 0x1p-53; }

std::vector<double> uniformPoint(std::mt19937_64& random, std::span<const FactorScale> scales) {
  std::vector<double> point;
  for (const FactorScale& s : scales) {
    point.push_back(s.low + unitDraw(random) * (s.high - s.low));
  }
  return point;
}

}  // namespace

Ensemble saltelliEnsemble(int blocks, std::span<const FactorScale> scales, const Model& model, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  Ensemble ensemble;
  // Blocks draw from one stream in sequence, so a larger count begins with the same blocks. With 3
  // factors a block is 5 runs, and block 3's last point is run index 3 * 5 + 4 = 19.
  for (int b = 0; b < blocks; ++b) {
    std::vector<double> a = uniformPoint(random, scales);
    std::vector<double> bPoint = uniformPoint(random, scales);
    addRun(ensemble, b, 0, a, model);
    addRun(ensemble, b, 1, bPoint, model);
    for (size_t i = 0; i < scales.size(); ++i) {
      std::vector<double> ab = a;
      // Differs from A in factor i alone, taking that value from B.
      ab[i] = bPoint[i];
      addRun(ensemble, b, static_cast<int>(2 + i), ab, model);
    }
  }
  return ensemble;
}

Ensemble morrisEnsemble(int trajectories, std::span<const FactorScale> scales, const Model& model, int levels,
                        std::uint64_t seed) {
  std::mt19937_64 random(seed);
  // With 4 levels the step is 4 / 6 = 2/3: starts are 0 or 1/3, or 2/3 or 1 once raised by it.
  const double delta = levels / (2.0 * (levels - 1));
  const size_t k = scales.size();
  auto value = [&](size_t f, double unit) {
    const FactorScale& s = scales[f];
    // Equal unit steps multiply a logarithmic factor by equal ratios, which needs low and high
    // above zero: on [1, e^2], unit 0.5 gives e.
    return s.logarithmic ? s.low * std::pow(s.high / s.low, unit) : s.low + unit * (s.high - s.low);
  };
  Ensemble ensemble;
  for (int t = 0; t < trajectories; ++t) {
    std::vector<double> unit(k);
    for (double& u : unit) {
      u = static_cast<double>(random() % (levels / 2)) / (levels - 1);
      if (random() % 2 == 0) {
        u += delta;  // start high, step down
      }
    }
    std::vector<size_t> order(k);
    for (size_t f = 0; f < k; ++f) {
      order[f] = f;
    }
    // Fisher-Yates shuffle; stopping at f > 1 also leaves zero or one factor untouched.
    for (size_t f = k; f > 1; --f) {
      std::swap(order[f - 1], order[random() % f]);
    }
    // Captures `unit` by reference, so each call sees the steps made so far.
    auto point = [&] {
      std::vector<double> factors;
      for (size_t f = 0; f < k; ++f) {
        factors.push_back(value(f, unit[f]));
      }
      return factors;
    };
    addRun(ensemble, t, 0, point(), model);
    for (size_t j = 0; j < k; ++j) {
      size_t f = order[j];
      // From 1/3 the step reaches 1 and goes up; from 2/3 it would pass 1, so it goes down to 0.
      // The 1e-12 keeps rounding from turning a step that lands on 1 downwards.
      unit[f] += unit[f] + delta <= 1 + 1e-12 ? delta : -delta;
      addRun(ensemble, t, static_cast<int>(j + 1), point(), model);
    }
  }
  return ensemble;
}

const std::vector<FactorScale> ishigamiScales(3, FactorScale{-pi, pi, false});

double ishigami(const std::vector<double>& x) {
  const double a = 7;
  const double b = 0.1;
  return std::sin(x[0]) + a * std::sin(x[1]) * std::sin(x[1]) + b * std::pow(x[2], 4) * std::sin(x[0]);
}

Indices ishigamiIndices() {
  const double a = 7;
  const double b = 0.1;
  const double pi4 = std::pow(pi, 4);
  const double pi8 = std::pow(pi, 8);
  const double v1 = 0.5 * (1 + b * pi4 / 5) * (1 + b * pi4 / 5);
  const double v2 = a * a / 8;
  const double v13 = b * b * pi8 * 8 / 225;
  const double v = v1 + v2 + v13;
  // x3 acts only through x1, so its first-order index is 0 and v13 enters the totals of both; the
  // totals are about 0.56, 0.44 and 0.24.
  return {{v1 / v, v2 / v, 0}, {(v1 + v13) / v, v2 / v, v13 / v}};
}

void writeFile(const std::filesystem::path& file, const std::string& text) {
  // Binary mode keeps "\n" unchanged on every platform; an existing file is replaced.
  std::ofstream out(file, std::ios::binary);
  out << text;
}

void writeEnsembleDirectory(const std::filesystem::path& dir, const Ensemble& e,
                            const std::vector<std::string>& factors, const std::map<long, int>& stopped,
                            int dataYears) {
  std::string design = "run,block,point";
  for (const std::string& name : factors) {
    design += "," + name;
  }
  design += "\n";
  std::string status = "run,status,exit_code,year,routine,message,seconds\n";
  std::string outcomes = "run,outcome,value\n";
  std::string data = "run,year,country,variable,value\n";
  for (size_t r = 0; r < e.runs.size(); ++r) {
    long id = static_cast<long>(r) + 1;
    design += std::to_string(id) + "," + std::to_string(e.runs[r].block) + "," + std::to_string(e.runs[r].point);
    char number[32];
    for (double x : e.runs[r].factors) {
      // 17 significant digits let a double be read back exactly, and the longest such text fits in
      // 32 characters.
      std::snprintf(number, sizeof number, "%.17g", x);
      design += std::string(",") + number;
    }
    design += "\n";
    // Keyed by the id, which starts at 1, not by the index r.
    auto stop = stopped.find(id);
    if (stop != stopped.end()) {
      // The quoted message holds a comma and doubled quotes, so a reader must parse CSV quoting to
      // find the seconds column.
      status += std::to_string(id) + ",stopped,3," + std::to_string(stop->second) +
                ",Demography,\"Runtime error 3: a \"\"quoted\"\", odd message\",0.01\n";
      // A stopped run keeps its design and status rows but gets no outcome or data rows.
      continue;
    }
    status += std::to_string(id) + ",completed,0,,,,0.01\n";
    std::snprintf(number, sizeof number, "%.17g", e.outcome[r]);
    outcomes += std::to_string(id) + ",y," + number + "\n";
    std::snprintf(number, sizeof number, "%.17g", 2 * e.outcome[r]);
    outcomes += std::to_string(id) + ",twice," + number + "\n";
    for (int year = 1; year <= dataYears; ++year) {
      // An outcome of 2.5 gives 2.5, 5 and 7.5 for years 1 to 3.
      std::snprintf(number, sizeof number, "%.17g", year * e.outcome[r]);
      data += std::to_string(id) + "," + std::to_string(year) + ",world,y," + number + "\n";
      data += std::to_string(id) + "," + std::to_string(year) + ",rich1,y,1\n";
    }
  }
  writeFile(dir / "design.toml", "# the design\n");
  writeFile(dir / "design.csv", design);
  writeFile(dir / "status.csv", status);
  writeFile(dir / "outcomes.csv", outcomes);
  if (dataYears > 0) {
    writeFile(dir / "data.csv", data);
  }
}
