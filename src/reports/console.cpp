#include "reports/console.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "model/runError.h"

namespace {

[[noreturn]] void consoleFailed(const char* why) {
  raiseRunError(writeFault, std::string("cannot write the console (standard output): ") + why);
}

[[noreturn]] void consoleFailed() { consoleFailed(std::strerror(errno)); }

// Lines not yet handed to standard output: they go out a year (or the
// buffer) at a time, each at once where standard output is a terminal.
constexpr size_t consoleRoom = 4096;
char pending[consoleRoom];
size_t pendingLength = 0;
int toTerminal = -1;  // not yet known

// Hands the pending lines on (they are dropped when that fails).
bool handOnConsole() {
  const size_t length = pendingLength;
  pendingLength = 0;
  return length == 0 || std::fwrite(pending, 1, length, stdout) == length;
}

}  // namespace

void consoleLine(std::string_view text) {
  if (text.size() >= consoleRoom - pendingLength) {
    if (!handOnConsole()) consoleFailed();
    if (text.size() >= consoleRoom) {
      if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
          std::fputc('\n', stdout) == EOF) {
        consoleFailed();
      }
      return;
    }
  }
  std::memcpy(pending + pendingLength, text.data(), text.size());
  pending[pendingLength + text.size()] = '\n';
  pendingLength += text.size() + 1;
  if (toTerminal < 0) toTerminal = ::isatty(STDOUT_FILENO) ? 1 : 0;
  if (toTerminal != 0 && !handOnConsole()) consoleFailed();
}

void flushConsole() {
  if (!handOnConsole() || std::fflush(stdout) != 0) consoleFailed();
}

void flushConsoleQuietly() {
  handOnConsole();
  std::fflush(stdout);
}

void finishConsole() {
  flushConsole();
  if (std::ferror(stdout)) consoleFailed("an earlier write failed");
}
