// A report file in a temporary file, and what has been written to it.
#pragma once

#include <cstdio>
#include <string>

#include "reports/reportFile.h"

struct ScratchReport {
  ReportFile file{std::tmpfile(), "scratch"};
  ScratchReport() = default;
  ScratchReport(const ScratchReport&) = delete;
  ScratchReport& operator=(const ScratchReport&) = delete;
  ~ScratchReport() { std::fclose(file.handle); }

  std::string text() {
    flushReport(file);
    std::rewind(file.handle);
    std::string content;
    for (int c = std::fgetc(file.handle); c != EOF; c = std::fgetc(file.handle)) {
      content += static_cast<char>(c);
    }
    return content;
  }
};
