#include "reports/reportFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "model/runError.h"

namespace {

[[noreturn]] void writeFailed(const ReportFile& file) {
  raiseRunError(writeFault, "cannot write " + file.name + ": " + std::strerror(errno));
}

[[noreturn]] void refuseReport(const std::string& path, const char* why) {
  raiseRunError(accessDenied, "cannot create " + path + ": " + why +
                                  " (a report replaces only a regular file)");
}

__extension__ typedef unsigned __int128 Wide;

constexpr uint64_t powersOfTen[] = {1,      10,      100,      1000,      10000,
                                    100000, 1000000, 10000000, 100000000, 1000000000};

// The digits of |value| x 10^decimals (decimals 0 to 9) rounded to the nearest integer, ties
// to even, exactly as printf rounds (it works on the exact binary value).
// False when the value is too large for 128-bit integer arithmetic.
bool scaledDigits(double value, int decimals, Wide& digits) {
  const auto bits = std::bit_cast<uint64_t>(value);
  const auto biased = static_cast<int>((bits >> 52) & 0x7ff);
  uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
  if (biased == 0 && mantissa == 0) {
    digits = 0;
    return true;
  }
  // |value| = mantissa x 2^shift with an integer mantissa.
  int shift = -1074;  // subnormal
  if (biased != 0) {
    mantissa |= uint64_t{1} << 52;
    shift = biased - 1075;
  }
  const Wide exact = static_cast<Wide>(mantissa) * powersOfTen[decimals];
  if (shift >= 0) {
    if (shift + 53 + 4 * decimals > 126) return false;
    digits = exact << shift;
    return true;
  }
  if (-shift > 120) {  // far below half a unit of the last decimal
    digits = 0;
    return true;
  }
  const Wide half = static_cast<Wide>(1) << (-shift - 1);
  const Wide quotient = exact >> -shift;
  const Wide remainder = exact & ((half << 1) - 1);
  digits = quotient;
  if (remainder > half || (remainder == half && (quotient & 1) != 0)) ++digits;
  return true;
}

constexpr char digitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Number of decimal digits of n (1 for 0).
int decimalDigits(uint64_t n) {
  int count = 1;
  while (n >= 10000) {
    n /= 10000;
    count += 4;
  }
  return count + (n >= 10) + (n >= 100) + (n >= 1000);
}

}  // namespace

std::string shortestReal(double value) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

size_t formatRealInto(char* out, double value, int width, int decimals) {
  Wide wide = 0;
  if (!(std::isfinite(value) && decimals >= 0 && decimals < std::ssize(powersOfTen) &&
        scaledDigits(value, decimals, wide) && wide <= UINT64_MAX)) {
    // Huge or non-finite values: the C library's own text.
    const int length = std::snprintf(out, realTextCapacity, "%*.*f",
                                     width < 0 ? 0 : width, decimals, value);
    return length < 0 ? 0 : std::min(static_cast<size_t>(length), realTextCapacity - 1);
  }
  // The text is written from its last character back: the decimals, the
  // point, then the whole part (at least one digit), two digits at a time.
  auto digits = static_cast<uint64_t>(wide);
  const int count = std::max(decimalDigits(digits), decimals + 1);
  const bool negative = std::signbit(value);
  const int length = negative + count + (decimals > 0);
  const int padding = width > length ? width - length : 0;
  // Sixteen blanks at once cover the usual padding; what lies past it is
  // written over below (out has realTextCapacity characters).
  std::memcpy(out, "                ", 16);
  for (int i = 16; i < padding; ++i) out[i] = ' ';
  if (negative) out[padding] = '-';
  char* at = out + padding + length;
  if (decimals > 0) {
    int left = decimals;
    if (left % 2 != 0) {
      *--at = static_cast<char>('0' + digits % 10);
      digits /= 10;
      --left;
    }
    for (; left > 0; left -= 2) {
      at -= 2;
      std::memcpy(at, digitPairs + 2 * (digits % 100), 2);
      digits /= 100;
    }
    *--at = '.';
  }
  while (digits >= 100) {
    at -= 2;
    std::memcpy(at, digitPairs + 2 * (digits % 100), 2);
    digits /= 100;
  }
  if (digits >= 10) {
    at -= 2;
    std::memcpy(at, digitPairs + 2 * digits, 2);
  } else {
    *--at = static_cast<char>('0' + digits);
  }
  return static_cast<size_t>(padding + length);
}

void writeText(ReportFile& file, std::string_view text) {
  if (std::fwrite(text.data(), 1, text.size(), file.handle) != text.size()) {
    writeFailed(file);
  }
}

void writeReal(ReportFile& file, double value, int width, int decimals) {
  char text[realTextCapacity];
  writeText(file, std::string_view(text, formatRealInto(text, value, width, decimals)));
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

int openReportKeepingContent(const std::string& path) {
  // Read access too: keepWholeLines looks back at what reached the file.
  const int descriptor =
      ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (descriptor < 0) {
    const int error = errno;
    struct stat link {};
    if (error == ELOOP && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
      refuseReport(path, "it is a symbolic link");
    }
    if (error == ENXIO) refuseReport(path, "it is a FIFO or a device");
    raiseRunError(errorNumberForOpen(error, true), "cannot create " + path + ": " + std::strerror(error));
  }
  struct stat status {};
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(descriptor);
    refuseReport(path, "it is not a regular file");
  }
  return descriptor;
}

void emptyReportFile(ReportFile& file, int descriptor, const std::string& path) {
  file.name = path;
  if (::ftruncate(descriptor, 0) != 0) {
    raiseRunError(writeFault, "cannot create " + path + ": " + std::strerror(errno));
  }
  ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  file.handle = ::fdopen(descriptor, "wb");
  if (file.handle == nullptr) {
    const int error = errno;
    ::close(descriptor);
    raiseRunError(errorNumberForOpen(error, true), "cannot create " + path + ": " + std::strerror(error));
  }
  // A buffer given by address: asked for by size alone, the library keeps
  // its own block-sized one.
  file.buffer = std::make_unique_for_overwrite<char[]>(reportBufferSize);
  std::setvbuf(file.handle, file.buffer.get(), _IOFBF, reportBufferSize);
}

void createReportFile(ReportFile& file, const std::string& path) {
  emptyReportFile(file, openReportKeepingContent(path), path);
}

void closeReportFile(ReportFile& file) {
  if (file.handle == nullptr) return;
  flushReport(file);
  std::FILE* handle = file.handle;
  file.handle = nullptr;
  if (std::fclose(handle) != 0) writeFailed(file);
}

void keepWholeLines(ReportFile& file) {
  if (file.handle == nullptr) return;
  std::fflush(file.handle);
  const int descriptor = ::fileno(file.handle);
  struct stat status {};
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) return;
  // What reached the file is a prefix of what was written, whole or not.
  char block[4096];
  for (off_t end = status.st_size; end > 0;) {
    const off_t start = std::max<off_t>(0, end - static_cast<off_t>(sizeof block));
    const auto length = static_cast<size_t>(end - start);
    if (::pread(descriptor, block, length, start) != static_cast<ssize_t>(length)) return;
    for (size_t i = length; i > 0; --i) {
      if (block[i - 1] == '\n') {
        if (start + static_cast<off_t>(i) < status.st_size) {
          [[maybe_unused]] const int cut = ::ftruncate(descriptor, start + static_cast<off_t>(i));
        }
        return;
      }
    }
    end = start;
  }
  [[maybe_unused]] const int emptied = ::ftruncate(descriptor, 0);
}
