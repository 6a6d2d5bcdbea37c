// Child processes of the ensemble, waited for through a process file
// descriptor so that a thread can wait for its run, its time limit and a
// cancellation at once. The cancellation descriptor must be valid.
#include "ensemble/worldsimProcess.h"

#include "ensemble/fileText.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <sstream>
#include <system_error>

// Handed to posix_spawn, so that a run inherits the environment of the ensemble.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Gives -1 where the kernel lacks the call; runProcess then polls with waitpid instead.
int openProcessFd(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

// Line ends at the end of the text are skipped first, so "a\nb\n" gives "b"; a text of nothing but
// line ends gives an empty string.
std::string lastLine(const std::string& text) {
  std::size_t end = text.find_last_not_of("\r\n");
  if (end == std::string::npos) return "";
  std::size_t start = text.rfind('\n', end);
  return text.substr(start == std::string::npos ? 0 : start + 1, end + 1 - (start == std::string::npos ? 0 : start + 1));
}

// Returns the id of the started child, which the caller must reap; throws std::system_error when
// it cannot be started.
pid_t spawn(const std::filesystem::path& program, const std::vector<std::string>& arguments,
            const std::filesystem::path& errorFile) {
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Blocked and ignored signals are inherited through exec, so without this reset a run could be
  // deaf to signals that the ensemble blocks or ignores.
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGCHLD}) sigaddset(&defaults, s);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  // Group 0 means a new group numbered by the child's own pid; kill(-pid) in runProcess relies on
  // it to reach the run and its descendants in that group.
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

  std::vector<std::string> words{program.string()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // The pointers lead into `words`, which must not change or go out of scope before posix_spawn
  // returns.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawn returns the error number instead of setting errno, and takes the program as a path
  // without searching PATH.
  const int error = posix_spawn(&pid, program.c_str(), &files, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) throw std::system_error(error, std::generic_category(), "cannot start " + program.string());
  return pid;
}

// Blocks until the child has ended and starts again when a signal interrupts the wait.
int reap(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

}  // namespace

const char* statusName(RunEnd status) {
  switch (status) {
    case RunEnd::completed: return "completed";
    case RunEnd::stopped: return "stopped";
    case RunEnd::timeout: return "timeout";
    case RunEnd::crashed: return "crashed";
    case RunEnd::cancelled: return "cancelled";
  }
  return "?";
}

// "Runtime error 3: bad value (in year 37, allocateInvestment, country poor1)" gives year 37,
// routine "allocateInvestment" and everything after "3: " as the message. Without a year, the year
// and routine in `result` stay as they were.
bool parseErrorStop(const std::string& errorText, RunResult& result) {
  const std::string mark = "Runtime error ";
  const std::size_t at = errorText.find(mark);
  if (at == std::string::npos) return false;
  std::size_t end = errorText.find_first_of("\r\n", at);
  const std::string line = errorText.substr(at, end == std::string::npos ? std::string::npos : end - at);
  const std::size_t colon = line.find(": ");
  result.message = colon == std::string::npos ? line : line.substr(colon + 2);
  // "... in year 37, allocateInvestment, country poor1)"
  const std::string yearMark = "in year ";
  const std::size_t yearAt = line.find(yearMark);
  if (yearAt != std::string::npos) {
    // atoi stops at the first character that is not a digit, here the comma after the year.
    result.year = std::atoi(line.c_str() + yearAt + yearMark.size());
    std::size_t routineAt = line.find(", ", yearAt);
    if (routineAt != std::string::npos) {
      routineAt += 2;
      const std::size_t routineEnd = line.find_first_of(",)", routineAt);
      result.routine = line.substr(routineAt, routineEnd == std::string::npos ? std::string::npos : routineEnd - routineAt);
    }
  }
  return true;
}

// Starts the child, waits for its end, the deadline or a cancellation, whichever is noticed first,
// then reaps it and derives the result from its wait status and error file.
RunResult runProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                     const std::filesystem::path& errorFile, double timeLimit, int cancelFd) {
  const Clock::time_point start = Clock::now();
  const pid_t pid = spawn(program, arguments, errorFile);
  const int processFd = openProcessFd(pid);
  // Counted from before the spawn, so starting up uses part of the limit. With a nanosecond clock
  // a limit of 1e9 s is 1e18 ticks, which still fits in 64 bits.
  const Clock::time_point deadline = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeLimit));
  RunResult result;
  bool timedOut = false, cancelled = false, reaped = false;
  int status = 0;
  for (;;) {
    // Rounded down to whole milliseconds, so less than one millisecond left already counts as the
    // time limit.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      timedOut = true;
      break;
    }
    // Without a process descriptor (kernels before 5.3) the run is looked
    // at every few milliseconds instead.
    if (processFd < 0 && waitpid(pid, &status, WNOHANG) == pid) {
      reaped = true;
      break;
    }
    pollfd waits[2] = {{cancelFd, POLLIN, 0}, {processFd, POLLIN, 0}};
    // The cap of 1,000,000 ms keeps the value within poll's int; a longer limit just takes further
    // rounds of the loop.
    const int wait = processFd < 0 ? 5 : static_cast<int>(std::min<long long>(left, 1'000'000));
    const int ready = poll(waits, processFd < 0 ? 1 : 2, wait);
    if (ready < 0 && errno == EINTR) continue;
    // Tested before the process descriptor, so a cancellation wins when both are ready.
    if (waits[0].revents != 0) {
      cancelled = true;
      break;
    }
    if (processFd >= 0 && waits[1].revents != 0) break;
  }
  // Must come before the reaping, which would otherwise wait for a run that is still going. Until
  // it is reaped, its pid cannot be reused.
  if (timedOut || cancelled) kill(-pid, SIGKILL);
  if (!reaped) status = reap(pid);
  if (processFd >= 0) close(processFd);
  if (timedOut || cancelled) kill(-pid, SIGKILL);  // whatever the run may have started
  result.seconds = std::chrono::duration<double>(Clock::now() - start).count();

  // The run's own kill must be ruled out first, since its SIGKILL would otherwise be reported as a
  // crash by a signal.
  if (cancelled) {
    result.status = RunEnd::cancelled;
  } else if (timedOut) {
    result.status = RunEnd::timeout;
    result.exitCode = -1;
    std::ostringstream text;
    text << "stopped at the time limit of " << timeLimit << " s";
    result.message = text.str();
  } else if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    result.status = RunEnd::completed;
  } else if (WIFSIGNALED(status)) {
    const int signal = WTERMSIG(status);
    // A segmentation fault, signal 11, gives 139.
    result.exitCode = 128 + signal;
    result.status = signal == SIGINT || signal == SIGTERM || signal == SIGHUP ? RunEnd::cancelled
                                                                               : RunEnd::crashed;
    result.message = std::string("killed by signal ") + std::to_string(signal) + " (" + strsignal(signal) + ")";
  } else if (WEXITSTATUS(status) == 130 || WEXITSTATUS(status) == 143) {
    // worldsim's own end on SIGINT or SIGTERM: the run was cut short from
    // outside (Ctrl-C, scancel) and is no result.
    result.exitCode = WEXITSTATUS(status);
    result.status = RunEnd::cancelled;
  } else {
    result.exitCode = WEXITSTATUS(status);
    // A named runtime error is looked for first, then a refusal by worldsim; with neither, the
    // last line of the error text must serve as the message.
    const std::string errors = readWholeFile(errorFile);
    if (parseErrorStop(errors, result)) {
      result.status = RunEnd::stopped;
    } else if (const std::size_t at = errors.find("worldsim: "); at != std::string::npos) {
      // A change worldsim refused (codes 64-69), said before the run began.
      result.status = RunEnd::stopped;
      // Cutting the text after the matching line makes that line the last one: "note\nworldsim:
      // bad key\nmore" is reduced to "bad key", the mark being 10 characters long.
      result.message = lastLine(errors.substr(0, errors.find('\n', at)));
      result.message.erase(0, result.message.find("worldsim: ") + 10);
    } else {
      result.status = RunEnd::crashed;
      result.message = lastLine(errors);
    }
  }
  return result;
}
