/*
 * Fits the design's decisions to the targets by running several nlopt searches at once and feeding
 * them from one pool of model runs. Each search has its own thread, which blocks in Rounds until
 * the main thread has run the points of all searches still going and handed back their distances.
 * The main thread alone talks to the PolicyRunner, and the searches work in the unit cube, which
 * decisionsAt maps to input values. Once the threads are joined, the fits are compared, the best
 * one is run again for its residuals and trajectories, and the result files are written.
 */
#include "search/calibration.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include <nlopt.hpp>

#include "charts/chartScript.h"
#include "data/csvText.h"
#include "reportTool/gnuplotRunner.h"
#include "running/ensembleDirectory.h"
#include "running/fileText.h"
#include "search/outputDirectory.h"
#include "search/policyRuns.h"
#include "search/stopSignals.h"

namespace fs = std::filesystem;

namespace {

// What the methods minimise where a run has no value: more than any fit.
constexpr double noFit = 1e30;

// Each of these is a local method without derivatives, which is why the objective can leave the
// gradient alone. A name not listed here gets Subplex.
nlopt::algorithm methodOf(const std::string& name) {
  if (name == "bobyqa") return nlopt::LN_BOBYQA;
  if (name == "cobyla") return nlopt::LN_COBYLA;
  if (name == "neldermead") return nlopt::LN_NELDERMEAD;
  if (name == "praxis") return nlopt::LN_PRAXIS;
  return nlopt::LN_SBPLX;
}

std::string resultName(nlopt::result result) {
  switch (result) {
    case nlopt::SUCCESS: return "success";
    case nlopt::STOPVAL_REACHED: return "stopval";
    case nlopt::FTOL_REACHED: return "ftol";
    case nlopt::XTOL_REACHED: return "xtol";
    case nlopt::MAXEVAL_REACHED: return "evaluations";
    case nlopt::MAXTIME_REACHED: return "time";
    default: return "failed";
  }
}

// The starts run side by side, each by nlopt in a thread of its own: a start
// asks for the distance at a point and waits; once every start still going
// has asked, the points are run together as one round. Each start sees only
// its own distances, so that its path and the numbers of its runs are those
// of a start run alone.
class Rounds {
 public:
  // The vector gets its full size here and is not resized later, so the reference distanceAt holds
  // across its wait stays valid.
  explicit Rounds(std::size_t starts) : asks_(starts) {}

  // From a start's thread. Throws nlopt::forced_stop once the rounds end.
  double distanceAt(std::size_t start, const std::vector<double>& point) {
    std::unique_lock<std::mutex> lock(mutex_);
    Ask& ask = asks_[start];
    // The point is stored under the same lock as the flag, so the main thread cannot see a waiting
    // start with an old point.
    ask.point = point;
    ask.waiting = true;
    changed_.notify_all();
    // Waiting releases the mutex, which lets the other starts ask and the main thread answer. The
    // condition is tested again at each wake-up, since every notification reaches all the threads.
    changed_.wait(lock, [&] { return !ask.waiting || stopping_; });
    // Stopping is looked at first, so a start ends even if its answer came in at the same moment.
    if (stopping_) throw nlopt::forced_stop();
    return ask.answer;
  }
  // Each start's thread must call this however its search ended; otherwise nextRound would wait
  // for it forever.
  void finished(std::size_t start) {
    std::lock_guard<std::mutex> lock(mutex_);
    asks_[start].done = true;
    changed_.notify_all();
  }

  // From the main thread: the starts that ask in the next round with their
  // points, once all have asked or finished; none when all have finished.
  std::vector<std::pair<std::size_t, std::vector<double>>> nextRound() {
    std::unique_lock<std::mutex> lock(mutex_);
    // A start that is still computing its next point holds the round back, so a round carries one
    // point from every unfinished start.
    changed_.wait(lock, [&] {
      for (const Ask& ask : asks_)
        if (!ask.done && !ask.waiting) return false;
      return true;
    });
    std::vector<std::pair<std::size_t, std::vector<double>>> round;
    // Points go in by start index and not by who asked first, which keeps the run numbers
    // independent of thread timing. With four starts of which the second is done, the round holds
    // 0, 2 and 3.
    for (std::size_t s = 0; s < asks_.size(); ++s)
      if (!asks_[s].done) round.emplace_back(s, asks_[s].point);
    return round;
  }
  void answer(const std::vector<std::pair<std::size_t, double>>& answers) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [start, distance] : answers) {
      asks_[start].answer = distance;
      // The flag must be cleared here and not by the woken thread: the main thread may reach
      // nextRound first, and would then take the old point for a new question.
      asks_[start].waiting = false;
    }
    changed_.notify_all();
  }
  // Wakes every start still waiting for a distance so that its thread can be joined. After a
  // normal end no start is waiting and the call changes nothing.
  void stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    changed_.notify_all();
  }

 private:
  // One start's side of the exchange, guarded by the mutex. A start is computing while both flags
  // are false, has a question open while `waiting` is true, and asks no more once `done` is true.
  struct Ask {
    std::vector<double> point;
    double answer = 0;
    bool waiting = false, done = false;
  };
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Ask> asks_;
  bool stopping_ = false;
};

// What nlopt hands back to the objective through its untyped pointer. The counter belongs to one
// start's fit and is raised in that start's thread alone, so it needs no lock.
struct StartContext {
  Rounds* rounds;
  std::size_t start;
  int* evaluations;
};

// Blocks until the round with this point has been run. The forced_stop that distanceAt may throw
// passes through nlopt, which ends the search and throws it again from optimize.
double objective(unsigned n, const double* x, double*, void* data) {
  StartContext& context = *static_cast<StartContext*>(data);
  ++*context.evaluations;
  return context.rounds->distanceAt(context.start, std::vector<double>(x, x + n));
}

// A value that is not finite becomes an empty CSV field.
std::string real(double value) { return std::isfinite(value) ? shortestReal(value) : ""; }

// The trajectories of the best fit: its run again, with the target series kept.
std::map<std::pair<std::string, std::string>, std::map<int, double>> fittedSeries(const SearchDesign& design,
                                                                                  const fs::path& directory,
                                                                                  const PoolSettings& pool,
                                                                                  const std::vector<double>& decisions) {
  // Works on a copy of the run design that also keeps the targets' variables and countries, each
  // added once, so that their yearly values appear in the data file.
  Design runDesign = runDesignOf(design);
  for (const Target& target : design.calibration->targets) {
    if (std::find(runDesign.dataVariables.begin(), runDesign.dataVariables.end(), target.variable) == runDesign.dataVariables.end())
      runDesign.dataVariables.push_back(target.variable);
    if (std::find(runDesign.dataCountries.begin(), runDesign.dataCountries.end(), target.country) == runDesign.dataCountries.end())
      runDesign.dataCountries.push_back(target.country);
  }
  std::error_code ignored;
  // Clears what an earlier calibration left here, so that the lines read below come from this run.
  fs::remove_all(directory, ignored);
  PolicyRunner runner(design, runDesign, directory, pool, 1);
  runner.run({decisions}, 1);
  std::map<std::pair<std::string, std::string>, std::map<int, double>> series;
  forEachFileLine(directory / ensembleFiles::data, [&](std::string_view line, std::uint64_t, bool whole) {
    const std::vector<std::string> f = splitCsvLine(line);  // run,year,country,variable,value
    // Takes complete lines of run 1 with exactly five fields; a line whose year or value does not
    // parse is dropped just below.
    if (!whole || f.size() != 5 || leadingRun(line) != 1) return;
    const std::optional<long long> year = parseInteger(f[1]);
    const std::optional<double> value = parseReal(f[4]);
    if (year && value) series[{f[2], f[3]}][static_cast<int>(*year)] = *value;
  });
  return series;
}

void drawFitCharts(const fs::path& target, const Calibration& calibration,
                   const std::map<std::pair<std::string, std::string>, std::map<int, double>>& series) {
  drawScript(target, [&](Script& script) {
    // Targets are gathered by country and variable, so several years of one series share a chart
    // and the fitted run is drawn against all of them.
    std::map<std::pair<std::string, std::string>, std::string> targets;
    for (const Target& t : calibration.targets)
      targets[{t.country, t.variable}] += std::to_string(t.year) + " " + chartNumber(t.value) + "\n";
    for (const auto& [key, points] : targets) {
      std::string line;
      if (const auto found = series.find(key); found != series.end())
        for (const auto& [year, value] : found->second) line += std::to_string(year) + " " + chartNumber(value) + "\n";
      // Without fitted values the line gets a single undefined point in place of an empty data
      // file, and the targets keep their chart.
      if (line.empty()) line = "NaN NaN\n";
      const auto& [country, variable] = key;
      std::string body = "set title " + gnuplotString(variable + " of " + country + ": the fitted run and the targets") +
                         "\nset xlabel 'year'\nset ylabel " + gnuplotString(variable) +
                         "\nset grid\nset key top left\nset xrange [1:102]\n";
      body += "plot " + gnuplotString(writeData(script, line)) + " using 1:2 with lines lw 2 lc rgb '#0072B2' title 'fitted', \\\n     " +
              gnuplotString(writeData(script, points)) + " using 1:2 with points pt 7 ps 1.2 lc rgb '#D55E00' title 'target'\n";
      addChart(script, "fit_" + variable + "_" + country, 900, 560, body);
    }
  });
}

}  // namespace

// Expects one value per target, in the targets' order. With relative differences, a target of 200
// with weight 2 and a value of 210 adds 2 * (10 / 200)^2 = 0.005; with absolute ones it adds 2 *
// 10^2 = 200.
std::optional<double> targetDistance(const Calibration& calibration, const std::vector<std::optional<double>>& values) {
  double distance = 0;
  for (std::size_t t = 0; t < calibration.targets.size(); ++t) {
    if (!values[t]) return std::nullopt;
    const Target& target = calibration.targets[t];
    // A target of zero cannot be divided by, so its difference stays absolute even in a relative
    // calibration.
    const double scale = calibration.relative && target.value != 0 ? std::fabs(target.value) : 1;
    const double difference = (*values[t] - target.value) / scale;
    distance += target.weight * (difference * difference);
  }
  return distance;
}

CalibrationResult runCalibration(const SearchDesign& design, const fs::path& outDir, const CalibrationOptions& options) {
  const auto began = std::chrono::steady_clock::now();
  const Calibration& calibration = *design.calibration;
  const OutputDirectory directory(design.file, outDir, options.resume);
  const StopSignalsHeld held;  // before the starts' threads, which share the mask
  PoolSettings pool;
  pool.jobs = options.jobs;
  pool.timeLimit = options.timeLimit > 0 ? options.timeLimit : design.timeLimit;
  // The loop below prints its own progress line, on which the pool's would intrude.
  pool.progress = false;
  // Each start's evaluations, and the best fit's once more.
  PolicyRunner runner(design, runDesignOf(design), outDir / calibrationFiles::runs, pool,
                      static_cast<long long>(calibration.restarts) * calibration.evaluations + 1);
  // Holds, for each target in order, the index of the run outcome named country.variable.year.
  // targetDistance and the residuals rely on this order.
  std::vector<std::size_t> targetOutcome;
  for (const Target& t : calibration.targets) {
    const std::string name = t.country + "." + t.variable + "." + std::to_string(t.year);
    for (std::size_t o = 0; o < runner.runDesign().outcomes.size(); ++o)
      if (runner.runDesign().outcomes[o].name == name) targetOutcome.push_back(o);
  }

  const std::size_t n = decisionCount(design);
  const std::size_t starts = static_cast<std::size_t>(calibration.restarts);
  CalibrationResult result;
  result.fits.resize(starts);
  // All starting points are drawn here from one engine, before a thread exists, so they depend on
  // the seed and not on timing. They are drawn start by start: going from five restarts to eight
  // leaves the first five points as they were.
  std::mt19937_64 engine(calibration.seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (RestartFit& fit : result.fits)
    for (std::size_t i = 0; i < n; ++i) fit.start.push_back(unit(engine));

  Rounds rounds(starts);
  std::vector<std::thread> threads;
  for (std::size_t s = 0; s < starts; ++s) {
    // The start's index is captured by value because the loop variable moves on; everything else
    // is shared by reference and must outlive the join below.
    threads.emplace_back([&, s] {
      RestartFit& fit = result.fits[s];
      StartContext context{&rounds, s, &fit.evaluations};
      try {
        nlopt::opt method(methodOf(calibration.method), static_cast<unsigned>(n));
        method.set_lower_bounds(std::vector<double>(n, 0.0));
        method.set_upper_bounds(std::vector<double>(n, 1.0));
        method.set_min_objective(objective, &context);
        method.set_maxeval(calibration.evaluations);
        method.set_xtol_rel(calibration.tolerance);
        method.set_ftol_rel(calibration.tolerance);
        // optimize overwrites the point it is given with the best one found, so it works on a copy
        // and the start is kept for restarts.csv.
        fit.point = fit.start;
        fit.result = resultName(method.optimize(fit.point, fit.distance));
      } catch (const nlopt::forced_stop&) {
        fit.result = "stopped";
      } catch (const std::exception& error) {
        fit.result = std::string("failed: ") + error.what();
      }
      rounds.finished(s);
    });
  }
  // The number of the next run. With four starts the first round takes 1 to 4; if one start then
  // finishes, the second takes 5 to 7.
  long long next = 1;
  std::string fault;
  try {
    for (;;) {
      const auto round = rounds.nextRound();
      if (round.empty()) break;
      std::vector<std::vector<double>> decisions;
      for (const auto& [start, point] : round) decisions.push_back(decisionsAt(design, point));
      const auto values = runner.run(decisions, next);
      next += static_cast<long long>(round.size());
      std::vector<std::pair<std::size_t, double>> answers;
      for (std::size_t i = 0; i < round.size(); ++i) {
        std::vector<std::optional<double>> atTargets;
        // A run that did not complete counts as having no value at any target, which gives its
        // point the distance noFit and drives the search away from it.
        for (std::size_t o : targetOutcome) atTargets.push_back(values[i][0].completed ? values[i][0].outcomes[o] : std::nullopt);
        answers.emplace_back(round[i].first, targetDistance(calibration, atTargets).value_or(noFit));
      }
      rounds.answer(answers);
      if (options.progress)
        std::fprintf(stderr, "\rworldsim-ensemble: %lld runs, %zu of %zu starts going", runner.runs(), round.size(), starts);
    }
  } catch (const SearchInterrupted&) {
    result.interrupted = true;
  } catch (const std::exception& error) {
    // The message is kept and thrown after the join: leaving now would destroy threads that can
    // still be joined, which terminates the program.
    fault = error.what();
  }
  // Must come before the join, since after an interruption or a fault the starts are still waiting
  // for answers that will not come.
  rounds.stop();
  for (std::thread& thread : threads) thread.join();
  if (options.progress) std::fprintf(stderr, "\n");
  if (!fault.empty()) throw std::runtime_error(fault);
  result.restarts = static_cast<int>(starts);
  result.runs = runner.runs();
  // An interrupted calibration returns before any of the result files below is written.
  if (result.interrupted) return result;

  // The best fit, and the spread of the fits near it.
  std::size_t best = 0;
  for (std::size_t s = 0; s < starts; ++s) {
    result.fits[s].decisions = decisionsAt(design, result.fits[s].point);
    // The strict comparison gives a tie to the earlier start.
    if (result.fits[s].distance < result.fits[best].distance) best = s;
  }
  result.distance = result.fits[best].distance;
  result.fitted = result.fits[best].decisions;
  // Ten percent above the least distance: 0.02 admits fits up to 0.022. The tiny addition keeps a
  // margin for rounding when the least distance is zero.
  const double near = result.distance * 1.1 + 1e-12;

  const std::vector<std::string> names = decisionNames(design);
  std::string restarts = "restart,evaluations,distance,result";
  for (const std::string& name : names) restarts += "," + csvField(name);
  for (const std::string& name : names) restarts += "," + csvField("start." + name);
  restarts += "\n";
  for (std::size_t s = 0; s < starts; ++s) {
    const RestartFit& fit = result.fits[s];
    restarts += std::to_string(s + 1) + "," + std::to_string(fit.evaluations) + "," + real(fit.distance) + "," + csvField(fit.result);
    for (double v : fit.decisions) restarts += "," + real(v);
    for (double v : decisionsAt(design, fit.start)) restarts += "," + real(v);
    restarts += "\n";
  }
  replaceWholeFile(outDir / calibrationFiles::restarts, restarts);

  std::string fitted = "input,fitted,least,greatest,near_restarts\n";
  int nearCount = 0;
  for (const RestartFit& fit : result.fits) nearCount += fit.distance <= near ? 1 : 0;
  for (std::size_t d = 0; d < names.size(); ++d) {
    // The range of this input among the near-best fits. If three of them put it at 0.4, 0.45 and
    // 0.5, the row shows 0.4 and 0.5; a wide range means the targets hardly pin the input down.
    double low = INFINITY, high = -INFINITY;
    for (const RestartFit& fit : result.fits)
      if (fit.distance <= near) low = std::min(low, fit.decisions[d]), high = std::max(high, fit.decisions[d]);
    fitted += csvField(names[d]) + "," + real(result.fitted[d]) + "," + real(low) + "," + real(high) + "," + std::to_string(nearCount) + "\n";
  }
  replaceWholeFile(outDir / calibrationFiles::fitted, fitted);

  // The best fit's values at the targets, from its runs recorded.
  const auto values = runner.run({result.fitted}, next);
  std::string residuals = "country,variable,year,target,weight,fitted,residual\n";
  for (std::size_t t = 0; t < calibration.targets.size(); ++t) {
    const Target& target = calibration.targets[t];
    const std::optional<double> value = values[0][0].outcomes[targetOutcome[t]];
    // The residual is fitted minus target, so it is positive where the run lies above the target.
    // It is neither weighted nor made relative, unlike the terms of the distance.
    residuals += target.country + "," + target.variable + "," + std::to_string(target.year) + "," + real(target.value) + "," +
                 real(target.weight) + "," + (value ? real(*value) : "") + "," + (value ? real(*value - target.value) : "") + "\n";
  }
  replaceWholeFile(outDir / calibrationFiles::residuals, residuals);

  // The run goes into a directory of its own because its design keeps more data than that of the
  // search's runs.
  const auto series = fittedSeries(design, outDir / calibrationFiles::fitRun, pool, result.fitted);
  std::string trajectories = "country,variable,year,value\n";
  for (const auto& [key, years] : series)
    for (const auto& [year, value] : years)
      trajectories += key.first + "," + key.second + "," + std::to_string(year) + "," + real(value) + "\n";
  replaceWholeFile(outDir / calibrationFiles::trajectories, trajectories);
  if (options.charts) drawFitCharts(outDir / calibrationFiles::charts, calibration, series);

  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  std::string summary = "calibration of " + design.file.string() + " to " + std::to_string(calibration.targets.size()) +
                        " targets of " + calibration.targetsFile.string() + "\n";
  summary += "method: " + calibration.method + ", " + std::to_string(starts) + " restarts from seed " +
             std::to_string(calibration.seed) + ", at most " + std::to_string(calibration.evaluations) + " evaluations each\n";
  summary += "runs: " + std::to_string(result.runs) + "\n";
  // Restarts are counted from 1, as in restarts.csv.
  summary += "least distance: " + real(result.distance) + " (restart " + std::to_string(best + 1) + ", " +
             (calibration.relative ? "relative" : "absolute") + " differences)\n";
  summary += "fitted inputs (least and greatest of the " + std::to_string(nearCount) +
             " restarts within 10 % of the least distance):\n";
  for (std::size_t d = 0; d < names.size(); ++d) {
    double low = INFINITY, high = -INFINITY;
    for (const RestartFit& fit : result.fits)
      if (fit.distance <= near) low = std::min(low, fit.decisions[d]), high = std::max(high, fit.decisions[d]);
    summary += "  " + names[d] + " = " + real(result.fitted[d]) + " [" + real(low) + ", " + real(high) + "]\n";
  }
  char seconds[64];
  std::snprintf(seconds, sizeof seconds, "time: %.1f s\n", result.seconds);
  // The summary is written last, after the tables and charts it belongs to.
  replaceWholeFile(outDir / calibrationFiles::summary, summary + seconds);
  return result;
}
