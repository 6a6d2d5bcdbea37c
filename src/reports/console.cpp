#include "reports/console.h"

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

}  // namespace

void consoleLine(std::string_view text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
      std::fputc('\n', stdout) == EOF) {
    consoleFailed();
  }
}

void flushConsole() {
  if (std::fflush(stdout) != 0) consoleFailed();
}

void finishConsole() {
  flushConsole();
  if (std::ferror(stdout)) consoleFailed("an earlier write failed");
}
