/*
 * Gathers lines in the console's own buffer and passes them to stdio when it fills, on a flush, or
 * line by line on a terminal. Failed writes end in raiseRunError, except in flushConsoleQuietly,
 * which ignores them. finishStandardOutput sees only stdio's state, so held lines need
 * flushConsole first.
 */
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

[[noreturn]] void consoleFailed() {
  // As `worldsim | head -1` ends: the exit code stays that of a failed write.
  if (errno == EPIPE) consoleFailed("the reader of standard output closed it (Broken pipe)");
  consoleFailed(std::strerror(errno));
}

// Hands the pending lines on (they are dropped when that fails).
bool handOnConsole(Console& console) {
  const size_t length = console.pendingLength;
  // Reset before the write, so that a flush after a failure cannot write the same lines twice.
  console.pendingLength = 0;
  return length == 0 || std::fwrite(console.pending, 1, length, stdout) == length;
}

}  // namespace

void consoleLine(Console& console, std::string_view text) {
  if (console.silent) return;
  // Equality counts as full because the line feed needs a byte: with 4090 pending, 5 characters
  // still fit, 6 do not.
  if (text.size() >= Console::room - console.pendingLength) {
    if (!handOnConsole(console)) consoleFailed();
    if (text.size() >= Console::room) {
      if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
          std::fputc('\n', stdout) == EOF) {
        consoleFailed();
      }
      return;
    }
  }
  std::memcpy(console.pending + console.pendingLength, text.data(), text.size());
  console.pending[console.pendingLength + text.size()] = '\n';
  console.pendingLength += text.size() + 1;
  if (console.toTerminal < 0) console.toTerminal = ::isatty(STDOUT_FILENO) ? 1 : 0;
  if (console.toTerminal != 0 && !handOnConsole(console)) consoleFailed();
}

void flushConsole(Console& console) {
  if (console.silent) return;
  if (!handOnConsole(console) || std::fflush(stdout) != 0) consoleFailed();
}

void flushConsoleQuietly(Console& console) {
  if (console.silent) return;
  handOnConsole(console);
  std::fflush(stdout);
}

void finishStandardOutput() {
  if (std::fflush(stdout) != 0) consoleFailed();
  // The error flag outlasts the failed call but errno may not, hence a fixed text.
  if (std::ferror(stdout)) consoleFailed("an earlier write failed");
}
