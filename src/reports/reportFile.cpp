#include "reports/reportFile.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "model/runError.h"

namespace {

[[noreturn]] void writeFailed(const ReportFile& file) {
  raiseRunError(writeFault, "cannot write " + file.name + ": " + std::strerror(errno));
}

}  // namespace

namespace {

__extension__ typedef unsigned __int128 Wide;

// The digits of |value| x 10^decimals rounded to the nearest integer, ties
// to even, exactly as printf rounds (it works on the exact binary value).
// False when the value is too large for 128-bit integer arithmetic.
bool scaledDigits(double value, int decimals, Wide& digits) {
  int exponent = 0;
  const double fraction = std::frexp(std::fabs(value), &exponent);  // |value| = fraction x 2^exponent
  if (fraction == 0) {
    digits = 0;
    return true;
  }
  // |value| = mantissa x 2^shift with a 53-bit integer mantissa.
  const auto mantissa = static_cast<Wide>(std::ldexp(fraction, 53));
  const int shift = exponent - 53;
  Wide scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  if (shift >= 0) {
    if (shift + 53 + 4 * decimals > 126) return false;
    digits = (mantissa * scale) << shift;
    return true;
  }
  if (-shift > 120) {  // far below half a unit of the last decimal
    digits = 0;
    return true;
  }
  const Wide exact = mantissa * scale;
  const Wide quotient = exact >> -shift;
  const Wide remainder = exact - (quotient << -shift);
  const Wide half = static_cast<Wide>(1) << (-shift - 1);
  digits = quotient;
  if (remainder > half || (remainder == half && (quotient & 1) != 0)) ++digits;
  return true;
}

}  // namespace

std::string formatReal(double value, int width, int decimals) {
  char text[64];
  char* end = text + sizeof text;
  char* start = end;
  Wide wide = 0;
  if (std::isfinite(value) && decimals >= 0 && decimals <= 9 &&
      scaledDigits(value, decimals, wide) && wide <= UINT64_MAX) {
    auto digits = static_cast<uint64_t>(wide);
    int written = 0;
    do {
      *--start = static_cast<char>('0' + static_cast<int>(digits % 10));
      digits /= 10;
      if (++written == decimals) *--start = '.';
    } while (digits != 0 || written <= decimals);
    if (std::signbit(value)) *--start = '-';
  } else {
    char buffer[512];
    const int length = std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return std::string(static_cast<size_t>(width > length ? width - length : 0), ' ') +
           std::string(buffer, static_cast<size_t>(length));
  }
  const auto length = static_cast<int>(end - start);
  std::string result;
  result.reserve(static_cast<size_t>(width > length ? width : length));
  if (width > length) result.append(static_cast<size_t>(width - length), ' ');
  result.append(start, end);
  return result;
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
