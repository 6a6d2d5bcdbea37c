#include "ensemble/ensembleRunner.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <system_error>
#include <thread>

#include "data/csvText.h"
#include "ensemble/designNames.h"
#include "ensemble/fileText.h"
#include "ensemble/progress.h"
#include "ensemble/runOutcomes.h"
#include "model/runError.h"

namespace fs = std::filesystem;

namespace {

// What the workers share.
struct Shared {
  Shared(const Design& d, const std::vector<const Variant*>& v, ResultWriter& w, const RunnerSettings& s, int fd)
      : design(d), variants(v), writer(w), settings(s), reader(d), cancelFd(fd) {}
  const Design& design;
  const std::vector<const Variant*>& variants;
  ResultWriter& writer;
  const RunnerSettings& settings;
  OutcomeReader reader;
  int cancelFd;
  std::atomic<std::size_t> next{0};
  std::atomic<long long> done{0}, failed{0};
  std::atomic<int> working{0};
  std::atomic<bool> stop{false};
  std::mutex errorMutex;
  std::string error;
};

void stopAll(Shared& shared) {
  shared.stop = true;
  const std::uint64_t one = 1;
  [[maybe_unused]] const auto written = write(shared.cancelFd, &one, sizeof one);
}

// The warnings of a completed run about its inputs (values outside their
// ranges), joined by "; ", from its standard error; "" when there are none.
std::string inputWarnings(const fs::path& errorFile, std::string& text) {
  std::error_code error;
  if (fs::file_size(errorFile, error) == 0 && !error) return "";
  readWholeFile(errorFile, text);
  const std::string_view mark = "worldsim: warning: ";
  std::string warnings;
  forEachLine(text, [&](std::string_view line, std::size_t) {
    if (line.substr(0, mark.size()) != mark || line.find("exp and log") != std::string_view::npos) return;
    if (!warnings.empty()) warnings += "; ";
    warnings += line.substr(mark.size() - 9);  // "warning: ..."
  });
  return warnings;
}

// A run that could not write its files (the scratch disk full, say) is no
// result of the model: the ensemble stops, the run unrecorded.
void refuseScratchFailure(const Variant& variant, const RunResult& result, const fs::path& directory) {
  if (result.exitCode != writeFault) return;
  throw std::runtime_error("run " + std::to_string(variant.run) + " could not write its files in " +
                           directory.string() + " (exit 101" +
                           (result.message.empty() ? std::string() : ": " + result.message) +
                           "); free space there (or point TMPDIR elsewhere) and continue with --resume");
}

void runOne(Shared& shared, const Variant& variant, std::string& data) {
  const fs::path directory = shared.settings.scratch / ("run-" + std::to_string(variant.run));
  fs::create_directories(directory);
  RunResult result = runProcess(shared.settings.worldsim, worldsimArguments(shared.design, variant, directory),
                                directory / "stderr.txt", shared.settings.timeLimit, shared.cancelFd);
  if (result.status == RunEnd::cancelled) {
    fs::remove_all(directory);
    stopAll(shared);
    return;
  }
  refuseScratchFailure(variant, result, shared.settings.scratch);
  KeptOfRun kept;
  if (result.status == RunEnd::completed) {
    if (fs::exists(directory / "data.csv")) {
      readWholeFile(directory / "data.csv", data);
      kept = shared.reader.read(data, variant.run);
      result.message = inputWarnings(directory / "stderr.txt", data);
    } else {
      result.status = RunEnd::crashed;
      result.message = "the run completed without writing data.csv";
    }
  }
  shared.writer.record(variant.run, result, kept);
  fs::remove_all(directory);
  ++shared.done;
  if (result.status != RunEnd::completed) ++shared.failed;
}

void work(Shared& shared) {
  std::string data;
  try {
    while (!shared.stop) {
      const std::size_t i = shared.next++;
      if (i >= shared.variants.size()) break;
      runOne(shared, *shared.variants[i], data);
    }
  } catch (const std::exception& fault) {
    std::lock_guard<std::mutex> lock(shared.errorMutex);
    if (shared.error.empty()) shared.error = fault.what();
    stopAll(shared);
  }
  --shared.working;
}

}  // namespace

std::vector<std::string> worldsimArguments(const Design& design, const Variant& variant, const fs::path& runDirectory) {
  std::vector<std::string> arguments{"--in", design.world.string(), "--out", runDirectory.string(), "--data"};
  for (const fs::path& scenario : design.scenarios) {
    arguments.push_back("--scenario");
    arguments.push_back(scenario.string());
  }
  for (std::size_t i = 0; i < design.factors.size(); ++i) {
    const Factor& factor = design.factors[i];
    const Change change = factorChange(factor, variant.values[i]);
    arguments.push_back(factor.change == FactorChange::set ? "--set" : "--scale");
    arguments.push_back(changeArgument(change.pattern, change.value, change.years));
  }
  return arguments;
}

RunnerTotals runVariants(const Design& design, const std::vector<const Variant*>& variants, ResultWriter& writer,
                         const RunnerSettings& settings) {
  const auto start = std::chrono::steady_clock::now();
  const int cancelFd = eventfd(0, EFD_CLOEXEC);
  if (cancelFd < 0) throw std::runtime_error("cannot create an event descriptor");
  Shared shared(design, variants, writer, settings, cancelFd);

  // The workers inherit the blocked signals, which only this thread takes.
  sigset_t stops, previous;
  sigemptyset(&stops);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stops, s);
  pthread_sigmask(SIG_BLOCK, &stops, &previous);

  const int jobs = std::max(1, std::min<int>(settings.jobs, static_cast<int>(variants.size())));
  // Each worker is counted in before it starts; one that cannot start (a
  // limit of processes, ulimit -u) leaves its share to the others.
  std::vector<std::thread> workers;
  for (int j = 0; j < jobs; ++j) {
    ++shared.working;
    try {
      workers.emplace_back(work, std::ref(shared));
    } catch (const std::system_error& failure) {
      --shared.working;
      if (!workers.empty()) {
        std::fprintf(stderr, "worldsim-ensemble: only %zu of %d runs at a time (%s: a limit of processes?)\n",
                     workers.size(), jobs, failure.what());
        break;
      }
      pthread_sigmask(SIG_SETMASK, &previous, nullptr);
      close(cancelFd);
      throw std::runtime_error(std::string("cannot start a thread for the runs: ") + failure.what());
    }
  }

  Progress progress(static_cast<long long>(variants.size()), isatty(STDERR_FILENO) != 0,
                    isatty(STDERR_FILENO) ? 0.2 : 10.0);
  bool interrupted = false;
  const timespec tick{0, 100'000'000};
  while (shared.working > 0) {
    if (sigtimedwait(&stops, nullptr, &tick) > 0 && !interrupted) {
      interrupted = true;
      stopAll(shared);
    }
    if (settings.progress) progress.show(shared.done, shared.failed);
  }
  for (std::thread& worker : workers) worker.join();
  const timespec now{0, 0};
  while (sigtimedwait(&stops, nullptr, &now) > 0) interrupted = true;  // none may be left pending
  if (settings.progress) progress.finish(shared.done, shared.failed);
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  close(cancelFd);

  RunnerTotals totals;
  totals.done = shared.done;
  totals.failed = shared.failed;
  totals.error = shared.error;
  // A run killed from outside also stops the ensemble, as an interruption.
  totals.interrupted = interrupted || (shared.stop && shared.error.empty());
  totals.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return totals;
}
