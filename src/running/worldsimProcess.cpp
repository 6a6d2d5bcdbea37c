/*
 * Runs a program as a child process and classifies its end. runWorldsim forks and execs it through
 * spawn, blocks in reap until it is gone, and then looks at the exit status and, for a failing
 * exit code, at the standard error the child wrote to the error file. That text separates a stop
 * of the model or a refused change from a crash.
 */
#include "running/worldsimProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <sstream>
#include <system_error>

#include "running/fileText.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;


std::string lastLine(const std::string& text) {
  std::size_t end = text.find_last_not_of("\r\n");
  if (end == std::string::npos) return "";
  std::size_t start = text.rfind('\n', end);
  return text.substr(start == std::string::npos ? 0 : start + 1, end + 1 - (start == std::string::npos ? 0 : start + 1));
}

// fork and exec rather than posix_spawn: the child must die with the
// worker (PR_SET_PDEATHSIG), which only code run in the child can ask for.
pid_t spawn(const std::filesystem::path& program, const std::vector<std::string>& arguments,
            const std::filesystem::path& errorFile) {
  std::vector<std::string> words{program.string()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  // argv points into the strings of words, so words must be complete before the pointers are
  // taken. Both are built before the fork, which leaves the child no memory to allocate for them.
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // Opened here, in the parent, so that a failure can be reported.
  const int errors = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (errors < 0) throw std::system_error(errno, std::generic_category(), "cannot create " + errorFile.string());
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The death signal comes only for a parent that ends after the prctl call. If the worker died
    // between fork and prctl, the child already has another parent and ends itself here.
    if (getppid() != parent) _exit(127);
    const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    // dup2 leaves close-on-exec off its copies, so descriptors 0, 1 and 2 survive execve while the
    // originals close.
    if (null < 0 || dup2(null, 0) < 0 || dup2(null, 1) < 0 || dup2(errors, 2) < 0) _exit(127);
    sigset_t none;
    // The signal mask and ignored signals would pass through execve to the program, so both are
    // reset.
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGCHLD}) signal(s, SIG_DFL);
    execve(program.c_str(), argv.data(), environ);
    _exit(127);
  }
  const int error = errno;
  close(errors);
  if (pid < 0) throw std::system_error(error, std::generic_category(), "cannot start " + program.string());
  return pid;
}

int reap(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

}  // namespace

// For "Runtime error 7: text (in year 37, allocateInvestment, country poor1)" the message is what
// follows the first ": ", the year is 37 and the routine "allocateInvestment". Without the mark,
// result is left untouched; without "in year ", its year and routine are.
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

RunResult runWorldsim(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                      const std::filesystem::path& errorFile) {
  const Clock::time_point start = Clock::now();
  const int status = reap(spawn(program, arguments, errorFile));
  RunResult result;
  result.seconds = std::chrono::duration<double>(Clock::now() - start).count();

  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    result.status = RunEnd::completed;
  } else if (WIFSIGNALED(status)) {
    const int signal = WTERMSIG(status);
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
    const std::string errors = readWholeFile(errorFile);
    // Tried first, because a runtime error decides over a "worldsim: " line in the same text, such
    // as a warning.
    if (parseErrorStop(errors, result)) {
      result.status = RunEnd::stopped;
    } else if (const std::size_t at = errors.find("worldsim: "); at != std::string::npos) {
      // A change worldsim refused (codes 64-69), said before the run began.
      result.status = RunEnd::stopped;
      // The text is cut at the end of the line holding the mark, so that lastLine returns that
      // line; the erase then drops the mark's 10 characters with whatever precedes them.
      result.message = lastLine(errors.substr(0, errors.find('\n', at)));
      result.message.erase(0, result.message.find("worldsim: ") + 10);
    } else {
      result.status = RunEnd::crashed;
      result.message = lastLine(errors);
    }
  }
  return result;
}
