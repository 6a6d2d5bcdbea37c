#include "reports/console.h"

#include <cstdio>

void consoleLine(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
}

void flushConsole() { std::fflush(stdout); }
