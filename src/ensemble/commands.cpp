// run, slurm and collect: the output directory's life from the design file
// to summary.txt.
#include "ensemble/commands.h"

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <functional>
#include <set>
#include <stdexcept>
#include <thread>

#include "designs/design.h"
#include "running/ensembleDirectory.h"
#include "running/ensembleRunner.h"
#include "running/fileText.h"
#include "designs/sampling.h"
#include "running/slurmJob.h"
#include "model/mathVariant.h"

// POSIX leaves it to the program to declare environ; captureProgram passes it on so that the child
// gets this process's environment.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// The shell's code for a program ended by SIGINT, 128 + 2.
constexpr int interruptedExit = 130;
// Returned by collectCommand when the merge went through but runs of the design are still
// unrecorded.
constexpr int missingRunsExit = 3;

// The cluster's MaxArraySize from `scontrol show config`; Slurm's default
// where scontrol cannot be run or names none (the script may be submitted
// elsewhere).
int clusterMaxArraySize() {
  try {
    // captureProgram throws where scontrol cannot be started; the empty handler lets that case
    // reach the default, as a non-zero exit does through limit 0.
    const auto [status, output] = captureProgram({"scontrol", "show", "config"}, true);
    const int limit = status == 0 ? maxArraySize(output) : 0;
    // slurmCommand allows one task fewer than this limit, so a limit of 1 would leave room for no
    // task.
    if (limit > 1) return limit;
  } catch (const std::exception&) {
  }
  return slurmDefaultMaxArraySize;
}

// An empty path is the model in process.
void checkProgram(const fs::path& program) {
  // access tests the path as it stands and does not search PATH, so a bare name means a file in
  // the current directory.
  if (!program.empty() && access(program.c_str(), X_OK) != 0)
    throw std::runtime_error("cannot run the worldsim program " + program.string() + " (give it with --worldsim)");
}

// The runs of part `part` of `parts`, first and last: a contiguous share of
// the design.
std::pair<long long, long long> share(long long runs, int part, int parts) {
  // Multiplying before dividing makes each part end just before the next begins: 10 runs in 3
  // parts give 1-3, 4-6 and 7-10. With more parts than runs a share can be empty, first being last
  // + 1: part 1 of 3 for 2 runs is 1-0.
  return {runs * (part - 1) / parts + 1, runs * part / parts};
}

}  // namespace

// Starts the child with its standard output on a pipe, reads that to its end and only then waits
// for the exit. Waiting first could hang, because a child that fills the pipe blocks until
// somebody reads.
std::pair<int, std::string> captureProgram(const std::vector<std::string>& command, bool quiet) {
  int pipeEnds[2];
  // Close-on-exec keeps both ends out of other programs this process may start; a stray copy of
  // the write end would hold off the end of file. The copy made on descriptor 1 below does not
  // carry the flag and so stays open in the child.
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe");
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_adddup2(&files, pipeEnds[1], 1);
  posix_spawn_file_actions_addclose(&files, pipeEnds[0]);
  if (quiet) posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  // argv needs writable char pointers, so they point into this copy, which must stay unchanged
  // until the spawn is done.
  std::vector<std::string> words(command);
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawnp searches PATH and returns the error number itself instead of setting errno.
  const int error = posix_spawnp(&pid, argv[0], &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  // The parent must drop its write end, or the read loop would not see the end of file after the
  // child exits.
  close(pipeEnds[1]);
  if (error != 0) {
    close(pipeEnds[0]);
    throw std::runtime_error(command[0] + " cannot be started (is Slurm installed here?); write the script only with --no-submit");
  }
  std::string output;
  char buffer[4096];
  for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
    // A signal that interrupts the read is no error; any other failure ends the loop with the
    // output read so far.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    output.append(buffer, static_cast<std::size_t>(n));
  }
  close(pipeEnds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child killed by a signal has no exit code of its own and gets the shell's form: signal 9
  // becomes 137.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), output};
}

// Both ways of not getting a job, sbatch failing to start and sbatch declining, go through
// `refused`, which cleans up and builds the message; the caller gets a SubmittedJob only for a job
// that was taken.
SubmittedJob submitScript(const fs::path& script, bool wait, const fs::path& outDir, bool resumed) {
  std::vector<std::string> sbatch{"sbatch", "--parsable"};
  if (wait) sbatch.push_back("--wait");
  sbatch.push_back(script.string());
  // A job that was not taken leaves no new directory behind.
  const auto refused = [&](const std::string& why) {
    if (resumed) return std::runtime_error(why + "; the script is " + script.string());
    // The error code overload keeps a failed removal from throwing in place of the reason the job
    // was refused.
    std::error_code ignored;
    fs::remove_all(outDir, ignored);
    return std::runtime_error(why + "; " + outDir.string() + " is removed again");
  };
  std::pair<int, std::string> submitted;
  try {
    submitted = captureProgram(sbatch);
  } catch (const std::exception& failure) {
    throw refused(failure.what());
  }
  const auto& [status, output] = submitted;
  // With --parsable sbatch prints the job id, followed by a semicolon and the cluster name where
  // there is one: "1234;alpha" gives "1234".
  SubmittedJob job{output.substr(0, output.find_first_of(";\n")), status};
  // With --wait a non-zero exit can be the job's own, so an id in the output means the job was
  // taken and its results must be kept. Without --wait non-zero means it was refused.
  if (status != 0 && (!wait || job.id.empty()))
    throw refused("sbatch did not take the job (exit " + std::to_string(status) + ")");
  return job;
}

int usableCores() {
  cpu_set_t cores;
  // The affinity mask can be narrower than the machine, and the call fails where the kernel's mask
  // does not fit cpu_set_t; the line below is then the fallback.
  if (sched_getaffinity(0, sizeof cores, &cores) == 0) return std::max(1, CPU_COUNT(&cores));
  // hardware_concurrency may return 0 when the count is unknown.
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}


// Checks the design and program before touching the disk, then prepares or checks the directory,
// opens the writer, works out the runs left to do and runs them. Closing the files and writing the
// summary come last, even after an error.
int runCommand(const RunOptions& options) {
  Design design = readDesign(options.design, options.relativeTo);
  checkRunnable(design);
  checkProgram(options.worldsim);
  if (!options.quiet)
    for (const std::string& warning : designWarnings(design)) std::fprintf(stderr, "%s\n", warning.c_str());
  const long long runs = runCount(design);
  const fs::path results = resultsDirectory(options.outDir, options.part, options.parts);

  // A part is not fresh even without --resume, since its ensemble's design files were written
  // beforehand and are checked instead.
  const bool fresh = options.parts == 1 && !options.resume;
  if (options.parts > 1) {
    // A part runs into a directory that `slurm` (or a first run) prepared.
    checkSameDesign(design, options.outDir);
    if (fs::exists(results) && !options.resume)
      throw std::runtime_error(results.string() + " already exists: give --resume to continue this part");
  } else if (options.resume) {
    checkSameDesign(design, options.outDir);
  } else {
    makeEnsembleDirectory(options.outDir);
  }

  // The writer holds the lock of the results directory from here on: the
  // design files of a new ensemble are written under it.
  RunSet finished(runs);
  ResultWriter writer(results, design, finished);
  std::vector<std::string> notes;
  if (fresh) {
    writeDesignFiles(design, options.outDir);
    if (!mathReproducesKeptOutputs() && !options.quiet) notes.push_back(mathVariantWarning());
  } else {
    notes = checkDesignFiles(design, options.outDir);
  }
  notes.insert(notes.end(), writer.notes().begin(), writer.notes().end());
  for (const std::string& note : notes) std::fprintf(stderr, "worldsim-ensemble: %s\n", note.c_str());
  const auto [first, last] = share(runs, options.part, options.parts);
  // Must follow the writer's construction, which settles what `finished` holds; those runs are
  // left out here.
  RemainingRuns todo(design, first, last, finished);
  const long long expected = last - first + 1;
  if (options.resume && !options.quiet && !finished.empty())
    std::fprintf(stderr, "worldsim-ensemble: %lld of %lld runs were done; running the other %lld\n", finished.size(),
                 expected, todo.size());

  RunnerSettings settings;
  settings.worldsim = options.worldsim;
  settings.resultsDirectory = results;
  settings.jobs = options.jobs > 0 ? options.jobs : usableCores();
  // Only a limit above 0 replaces the design's.
  settings.timeLimit = options.timeLimit > 0 ? options.timeLimit : design.timeLimit;
  settings.progress = !options.quiet;
  const RunnerTotals totals = runVariants(design, todo, writer, settings);

  // The first failure is the one to report: a full disk fails the summary
  // too. The status lines still waiting are written when the files take
  // them: their runs' rows are whole.
  std::string error = totals.error;
  // Each step runs even when an earlier one failed, and only the first message is kept.
  const auto keepFirstError = [&error](const std::function<void()>& step) {
    try {
      step();
    } catch (const std::exception& failure) {
      if (error.empty()) error = failure.what();
    }
  };
  keepFirstError([&] { writer.close(); });
  keepFirstError([&] {
    writeSummary(results, design, expected, totals.seconds);
  });
  // An error outranks an interruption: it is thrown before the interrupted exit code can be
  // returned.
  if (!error.empty()) throw std::runtime_error(error);
  if (totals.interrupted) {
    std::fprintf(stderr,
                 "worldsim-ensemble: interrupted after %lld runs; the finished ones are kept, continue with --resume\n",
                 totals.done);
    return interruptedExit;
  }
  if (!options.quiet)
    std::fprintf(stderr, "worldsim-ensemble: %lld runs in %.1f s, %lld did not complete; see %s\n", totals.done,
                 totals.seconds, totals.failed, (results / ensembleFiles::summary).c_str());
  // Runs that did not complete are counted in the message above but do not change the exit code.
  return 0;
}

int slurmCommand(const SlurmOptions& options) {
  Design design = readDesign(options.design);
  checkRunnable(design);
  checkProgram(options.worldsim);
  checkProgram(options.ensembleProgram);
  for (const std::string& warning : designWarnings(design)) std::fprintf(stderr, "%s\n", warning.c_str());
  SlurmJob job;
  // The paths are made absolute because the tasks run later and possibly from another directory.
  job.ensembleProgram = fs::absolute(options.ensembleProgram);
  if (!options.worldsim.empty()) job.worldsim = fs::absolute(options.worldsim);
  job.design = fs::absolute(options.design);
  job.outDir = fs::absolute(options.outDir);
  const long long runs = runCount(design);
  const int arrayLimit = clusterMaxArraySize();
  // No more tasks than runs: 500 tasks asked for 200 runs become 200.
  job.tasks = options.tasks > 0 ? static_cast<int>(std::min<long long>(options.tasks, runs))
                                : defaultTaskCount(runs, arrayLimit);
  job.cpusPerTask = options.cpusPerTask;
  job.partition = options.partition;
  // Rounds up to the largest share a task can get: 1000 runs in 30 tasks make 34.
  job.time = !options.time.empty() ? options.time : defaultTaskTime((runs + job.tasks - 1) / job.tasks, job.cpusPerTask);
  job.sbatchOptions = options.sbatchOptions;
  if (!options.setup.empty()) job.setup = readWholeFile(options.setup);
  // Array indices must stay below MaxArraySize, so 1001 admits 1000 tasks. This only warns, as the
  // script may go to another cluster.
  if (job.tasks > arrayLimit - 1)
    std::fprintf(stderr, "worldsim-ensemble: warning: %d array tasks; the cluster allows at most %d "
                         "(MaxArraySize %d): give fewer with --tasks\n", job.tasks, arrayLimit - 1, arrayLimit);

  if (options.resume) {
    checkSameDesign(design, job.outDir);
    for (const std::string& note : checkDesignFiles(design, job.outDir))
      std::fprintf(stderr, "worldsim-ensemble: %s\n", note.c_str());
  } else {
    createEnsembleDirectory(design, job.outDir);
  }
  fs::create_directories(job.outDir / "slurm");
  const fs::path script = job.outDir / "slurm" / "job.sh";
  replaceWholeFile(script, slurmScript(job));
  fs::permissions(script, fs::perms::owner_exec | fs::perms::group_exec, fs::perm_options::add);
  if (!options.submit) {
    std::printf("wrote %s: %lld runs in %d array task%s; submit it with: sbatch %s\n", script.c_str(), runs,
                job.tasks, job.tasks == 1 ? "" : "s", script.c_str());
    return 0;
  }
  // Passing `resume` on protects the earlier results from removal when sbatch refuses.
  const auto [jobId, status] = submitScript(script, options.wait, job.outDir, options.resume);
  std::printf("submitted job %s: %lld runs in %d array task%s into %s\n", jobId.c_str(), runs, job.tasks,
              job.tasks == 1 ? "" : "s", job.outDir.c_str());
  if (!options.wait) {
    std::printf("when it has ended: worldsim-ensemble collect %s\n", job.outDir.c_str());
    return 0;
  }
  // collectCommand also writes to stderr; flushing keeps the submission line ahead of its notes
  // when stdout is buffered.
  std::fflush(stdout);
  // The exit code is that of the collection, so missing runs give missingRunsExit.
  return collectCommand(CollectOptions{job.outDir});
}

int collectCommand(const CollectOptions& options) {
  const CollectReport report = collectParts(options.outDir);
  for (const std::string& note : report.notes) std::fprintf(stderr, "worldsim-ensemble: %s\n", note.c_str());
  std::printf("collected %lld runs from %d parts; %lld of %lld runs are recorded in %s\n", report.added, report.parts,
              report.recorded, report.runs, options.outDir.c_str());
  if (report.missing.empty()) return 0;
  std::printf("missing runs: %s\n(run them with: worldsim-ensemble run DESIGN %s --resume)\n",
              describeRanges(report.missing).c_str(), options.outDir.c_str());
  return missingRunsExit;
}

int designCommand(const DesignOptions& options) {
  const Design design = readDesign(options.design, {}, DesignUse::pointsOnly);
  for (const std::string& warning : designWarnings(design)) std::fprintf(stderr, "%s\n", warning.c_str());
  makeEnsembleDirectory(options.outDir);
  {
    // The lock covers only the writing and is released at the end of this block.
    EnsembleLock lock(options.outDir);
    writePointFiles(design, options.outDir);
  }
  std::printf("wrote %s and %s: %lld runs of %zu factors (%s design); run them anywhere, write their outcomes as "
              "run,outcome,value and analyse them with: worldsim-ensemble analyse %s --outcomes FILE\n",
              (options.outDir / ensembleFiles::design).c_str(), (options.outDir / ensembleFiles::designTable).c_str(),
              runCount(design), design.factors.size(), samplingName(design.sampling), options.outDir.c_str());
  return 0;
}
