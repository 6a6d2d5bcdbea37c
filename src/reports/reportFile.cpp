#include "reports/reportFile.h"

#include <cerrno>
#include <cstring>

#include "model/runError.h"

namespace {

[[noreturn]] void writeFailed(const ReportFile& file) {
  raiseRunError(writeFault, "cannot write " + file.name + ": " + std::strerror(errno));
}

}  // namespace

std::string formatReal(double value, int width, int decimals) {
  char buffer[512];
  int length = std::snprintf(buffer, sizeof buffer, "%*.*f", width, decimals, value);
  if (length >= 0 && static_cast<size_t>(length) < sizeof buffer) {
    return std::string(buffer, static_cast<size_t>(length));
  }
  std::string wide(static_cast<size_t>(length) + 1, '\0');
  std::snprintf(wide.data(), wide.size(), "%*.*f", width, decimals, value);
  wide.resize(static_cast<size_t>(length));
  return wide;
}

void writeText(ReportFile& file, std::string_view text) {
  if (std::fwrite(text.data(), 1, text.size(), file.handle) != text.size()) {
    writeFailed(file);
  }
}

void writeReal(ReportFile& file, double value, int width, int decimals) {
  writeText(file, formatReal(value, width, decimals));
}

void writeInteger(ReportFile& file, long value) {
  writeText(file, std::to_string(value));
}

void endLine(ReportFile& file) { writeText(file, "\r\n"); }

void flushReport(ReportFile& file) {
  if (file.handle != nullptr && std::fflush(file.handle) != 0) {
    writeFailed(file);
  }
}
