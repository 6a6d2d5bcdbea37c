/*
 * Starts the worldsim-ensemble program as a child process and handles the files around it. Both
 * ways of starting it build an EnsembleCommand, which must outlive the posix_spawn call because it
 * owns the strings, pointer arrays and attributes passed there. startEnsemble hands back a pid for
 * waitForExit to collect later, while runEnsemble waits itself and returns the exit code with the
 * captured standard error. The file helpers and waitUntil let a test prepare input and watch for
 * results.
 */
#include "ensembleSupport.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "data/csvText.h"

extern char** environ;

namespace fs = std::filesystem;

fs::path makeScratch(const std::string& name) {
  static std::atomic<int> count{0};
  // The process id keeps test processes running at once apart, the counter the calls within one:
  // "run" in process 4242 gives run-4242-0, then run-4242-1.
  const fs::path directory =
      fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()) + "-" + std::to_string(count++));
  // An earlier process with the same id may have left this directory behind.
  fs::remove_all(directory);
  fs::create_directories(directory);
  return directory;
}

std::string readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  // A file that is missing or empty inserts nothing, so both give an empty string and no error.
  text << in.rdbuf();
  return text.str();
}

// The temporary stream is closed at the end of the statement, so the text is written out before
// this returns.
void writeText(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

std::vector<std::vector<std::string>> csvRows(const fs::path& file) {
  std::vector<std::vector<std::string>> rows;
  forEachLine(readText(file), [&](std::string_view line, std::size_t) { rows.push_back(splitCsvLine(line)); });
  return rows;
}

namespace {

// The program's words and environment (the test's variables before this
// process's own) as the null-ended arrays posix_spawn takes.
struct EnsembleCommand {
  std::vector<std::string> words, variables;
  std::vector<char*> argv, envp;

  EnsembleCommand(const std::vector<std::string>& arguments, const std::vector<std::string>& environment)
      : words{WORLDSIM_ENSEMBLE_BINARY}, variables(environment) {
    words.insert(words.end(), arguments.begin(), arguments.end());
    for (char** entry = environ; *entry != nullptr; ++entry) variables.emplace_back(*entry);
    // Pointers are taken only now that both vectors are complete: growing one would move its
    // strings and leave argv or envp dangling.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    // The stop signals at their default and none blocked, as for a command a
    // shell starts in the foreground, also when this test runs in the
    // background (where SIGINT is ignored, and that is inherited).
    posix_spawnattr_init(&attributes);
    sigset_t stops, none;
    sigemptyset(&stops);
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) sigaddset(&stops, s);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &stops);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  }
  ~EnsembleCommand() { posix_spawnattr_destroy(&attributes); }
  // A copy would hold pointers into the other object's strings and destroy the same attributes
  // twice.
  EnsembleCommand(const EnsembleCommand&) = delete;
  EnsembleCommand& operator=(const EnsembleCommand&) = delete;
  posix_spawnattr_t attributes;
};

}  // namespace

int startEnsemble(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                  const std::string& errors) {
  EnsembleCommand command(arguments, environment);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  if (errors.empty()) {
    posix_spawn_file_actions_addclose(&files, 2);
  } else {
    posix_spawn_file_actions_addopen(&files, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  posix_spawn_file_actions_addclosefrom_np(&files, 3);  // whatever it holds beyond is its own
  pid_t pid = 0;
  const int failure = posix_spawn(&pid, command.argv[0], &files, &command.attributes, command.argv.data(), command.envp.data());
  posix_spawn_file_actions_destroy(&files);
  // posix_spawn returns its error number, and the file actions are already released when this
  // throws.
  if (failure != 0) throw std::runtime_error("cannot start worldsim-ensemble");
  return pid;
}

int waitForExit(int pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  // An exit status of 3 gives 3; death by SIGINT, signal 2, gives 130.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

ProgramRun runEnsemble(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                       const std::function<void()>& whileRunning, const std::string& output) {
  EnsembleCommand command(arguments, environment);

  const fs::path errors = makeScratch("ensembleErrors") / "stderr.txt";
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Without O_CREAT the output must already exist, and without O_TRUNC its former content is not
  // cleared first.
  if (!output.empty()) posix_spawn_file_actions_addopen(&files, 1, output.c_str(), O_WRONLY, 0);
  pid_t pid = 0;
  if (posix_spawn(&pid, command.argv[0], &files, &command.attributes, command.argv.data(), command.envp.data()) != 0)
    throw std::runtime_error("cannot start worldsim-ensemble");
  posix_spawn_file_actions_destroy(&files);
  if (whileRunning) {
    whileRunning();
    // The child has not been waited for yet, so its pid cannot have passed to another process even
    // if it has already ended.
    kill(pid, SIGINT);
  }
  ProgramRun run;
  // Waiting comes before reading, so that the program has written all its errors.
  run.exitCode = waitForExit(pid);
  run.errors = readText(errors);
  fs::remove_all(errors.parent_path());
  return run;
}

bool waitUntil(const std::function<bool()>& condition, double patience) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(patience);
  // The condition is looked at before the clock, so it is tested at least once, and once more
  // after the last sleep. A condition that itself blocks is not cut short by the patience.
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}
