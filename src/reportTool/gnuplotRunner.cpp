/*
 * Starts gnuplot with fork and exec, waits for it and turns each way of failing into an exception
 * with its own message. A close-on-exec pipe tells a gnuplot that never started from one that ran
 * and failed: the child sends errno through it only when its setup or exec fails. Script text can
 * be quoted with the string helper.
 */
#include "reportTool/gnuplotRunner.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

std::string gnuplotString(std::string_view text) {
  std::string result = "'";
  for (char c : text) {
    auto code = static_cast<unsigned char>(c);
    if (c == '\'') {
      result += "''";
    } else if (code < 32 || code == 127) {
      result += '?';
    } else {
      result += c;
    }
  }
  result += '\'';
  return result;
}

void runGnuplot(const std::filesystem::path& workingDirectory, const std::string& scriptName) {
  std::string directory = workingDirectory.string();
  // execvp takes pointers to non-const characters, so both words are copied into writable,
  // null-terminated buffers.
  std::vector<char> program = {'g', 'n', 'u', 'p', 'l', 'o', 't', '\0'};
  std::vector<char> script(scriptName.begin(), scriptName.end());
  script.push_back('\0');
  char* arguments[] = {program.data(), script.data(), nullptr};

  // The child reports a failed exec through this pipe, which closes by
  // itself when the exec succeeds.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    throw std::runtime_error(std::string("cannot start gnuplot: ") + std::strerror(errno));
  }
  // Output still buffered here appears before gnuplot's own messages.
  std::fflush(stdout);
  std::fflush(stderr);
  pid_t child = fork();
  if (child < 0) {
    // close may change errno, so the cause is kept first.
    int cause = errno;
    close(report[0]);
    close(report[1]);
    throw std::runtime_error(std::string("cannot start gnuplot: ") + std::strerror(cause));
  }
  if (child == 0) {
    int cause = 0;
    int input = open("/dev/null", O_RDONLY);
    if (chdir(directory.c_str()) != 0 || input < 0 || dup2(input, STDIN_FILENO) < 0) {
      cause = errno;
    } else {
      execvp(arguments[0], arguments);
      cause = errno;
    }
    ssize_t written = write(report[1], &cause, sizeof cause);
    (void)written;
    // _exit skips the exit handlers and stdio buffers inherited from the parent.
    _exit(127);
  }
  // The parent must drop its own write end, or the read below would never see the end of the pipe.
  close(report[1]);
  int cause = 0;
  ssize_t got;
  do {
    got = read(report[0], &cause, sizeof cause);
  } while (got < 0 && errno == EINTR);
  close(report[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      throw std::runtime_error(std::string("lost gnuplot: ") + std::strerror(errno));
    }
  }
  // A whole int arrived, so exec never happened; after a successful exec the read returns 0 bytes
  // and the exit status decides.
  if (got == static_cast<ssize_t>(sizeof cause)) {
    if (cause == ENOENT) {
      throw std::runtime_error("gnuplot is not installed (Debian package gnuplot-nox)");
    }
    throw std::runtime_error(std::string("cannot start gnuplot: ") + std::strerror(cause));
  }
  if (WIFSIGNALED(status)) {
    throw std::runtime_error("gnuplot was killed by signal " + std::to_string(WTERMSIG(status)));
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("gnuplot failed with exit code " + std::to_string(WEXITSTATUS(status)) +
                             " (its messages are above)");
  }
}
