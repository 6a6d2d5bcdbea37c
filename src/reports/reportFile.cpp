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

constexpr uint64_t powersOfTen[] = {1,      10,      100,      1000,     10000,
                                    100000, 1000000, 10000000, 100000000};
constexpr int fastDecimals = 8;     // most decimals of the own formatting
constexpr int fastWidth = 16;    // widest field of the own formatting
constexpr uint64_t fastDigits = 100000000000000;  // 14 digits: with point and sign 16 characters

// The digits of the values that are no multiples of 1 / 2^63 or of 2^52
// or more, for scaledDigits.
bool rareScaledDigits(uint64_t bits, int decimals, uint64_t& digits) {
  const auto biased = static_cast<int>((bits >> 52) & 0x7ff);
  uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
  if (biased == 0x7ff) return false;
  if (biased == 0 && mantissa == 0) {
    digits = 0;
    return true;
  }
  // |value| = mantissa x 2^-shift with an integer mantissa below 2^53.
  int shift = 1074;  // subnormal
  if (biased != 0) {
    mantissa |= uint64_t{1} << 52;
    shift = 1075 - biased;
  }
  if (shift <= 0) return false;
  if (shift >= 128) {  // far below half a unit of the last decimal
    digits = 0;
    return true;
  }
  // No tie: one needs 2^(shift - 1) to divide exact, which has at most
  // 52 + decimals factors 2.
  const Wide exact = static_cast<Wide>(mantissa) * powersOfTen[decimals];  // below 2^80
  const Wide remainder = exact & ((static_cast<Wide>(1) << shift) - 1);
  digits = static_cast<uint64_t>(exact >> shift) + (remainder > (static_cast<Wide>(1) << (shift - 1)));
  return true;
}

// |value| x 10^decimals (decimals 0 to 8) rounded to the nearest integer,
// ties to even, exactly as printf rounds (it works on the exact binary
// value). False for values that are no numbers or of 2^52 or more.
bool scaledDigits(double value, int decimals, uint64_t& digits) {
  const auto bits = std::bit_cast<uint64_t>(value);
  // |value| = mantissa x 2^-shift, for the usual sizes with 1 <= shift < 64.
  const int shift = 1075 - static_cast<int>((bits >> 52) & 0x7ff);
  if (shift < 1 || shift > 63) return rareScaledDigits(bits, decimals, digits);
  const uint64_t mantissa = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
  const Wide exact = static_cast<Wide>(mantissa) * powersOfTen[decimals];  // below 2^80
  const auto high = static_cast<uint64_t>(exact >> 64);
  const auto low = static_cast<uint64_t>(exact);
  if ((high >> shift) != 0) return false;  // 2^64 or more
  const uint64_t quotient = (high << (64 - shift)) | (low >> shift);
  const uint64_t remainder = low & ((uint64_t{1} << shift) - 1);
  // One more when the remainder is over half, or half and the quotient odd.
  const uint64_t halfBelow = (uint64_t{1} << (shift - 1)) - 1 + (quotient & 1);
  digits = quotient + ((remainder + halfBelow) >> shift);
  return true;
}

// The eight decimal digits of n (below 10^8, with leading zeros), one a
// byte from the first digit in the lowest byte, as values 0 to 9: the four
// two-digit and then the eight one-digit parts are split off in parallel.
uint64_t eightDigits(uint64_t n) {
  const uint64_t fours = (n / 10000) | ((n % 10000) << 32);
  const uint64_t hundreds = ((fours * 10486) >> 20) & 0x0000007F0000007F;  // / 100
  const uint64_t pairs = ((fours - 100 * hundreds) << 16) | hundreds;
  const uint64_t tens = ((pairs * 103) >> 10) & 0x000F000F000F000F;  // / 10
  return ((pairs - 10 * tens) << 8) | tens;
}

constexpr uint64_t asciiZeros = 0x3030303030303030;

// Stores the bytes of `word` at `at`, its lowest byte first.
void storeBytes(char* at, uint64_t word) {
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  std::memcpy(at, &word, sizeof word);
}

constexpr char blanks[] = "                ";

}  // namespace

std::string shortestReal(double value) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

size_t formatRealInto(char* out, double value, int width, int decimals) {
  uint64_t digits = 0;
  if (!(decimals >= 0 && decimals <= fastDecimals && width <= fastWidth &&
        scaledDigits(value, decimals, digits) && digits < fastDigits)) {
    // Huge or non-finite values, many decimals, wide fields: the C
    // library's own text.
    const int length = std::snprintf(out, realTextCapacity, "%*.*f",
                                     width < 0 ? 0 : width, decimals, value);
    return length < 0 ? 0 : std::min(static_cast<size_t>(length), realTextCapacity - 1);
  }
  // The sixteen digits with leading zeros go to text[16, 32), sixteen
  // blanks up to the first digit that is written, then the decimals move
  // one place on for the point; the field is the text's last `width`
  // characters (or more), at most 16, so all of it lies from text[16] on.
  char text[48];
  uint64_t low = 0, highDigits = 0;  // highDigits is 0 just when the first eight digits are
  if (digits < powersOfTen[8]) {
    low = eightDigits(digits);
  } else {
    low = eightDigits(digits % powersOfTen[8]);
    highDigits = eightDigits(digits / powersOfTen[8]);
  }
  storeBytes(text + 16, highDigits + asciiZeros);
  storeBytes(text + 24, low + asciiZeros);
  const int leadingZeros =
      highDigits != 0 ? std::countr_zero(highDigits) / 8 : 8 + std::countr_zero(low) / 8;
  const int first = 32 - std::max(16 - leadingZeros, decimals + 1);  // of the digits written
  std::memcpy(text + first - 16, blanks, 16);
  const bool negative = std::signbit(value);
  if (negative) text[first - 1] = '-';
  int end = 32;
  if (decimals > 0) {
    storeBytes(text + 33 - decimals, (low + asciiZeros) >> (8 * (8 - decimals)));
    text[32 - decimals] = '.';
    end = 33;
  }
  const int length = std::max(end - first + negative, width);
  std::memcpy(out, text + end - length, fastWidth);
  return static_cast<size_t>(length);
}

ReportFile::ReportFile(std::FILE* openHandle, std::string fileName)
    : handle(openHandle), name(std::move(fileName)) {
  if (handle == nullptr) return;
  buffer = std::make_unique_for_overwrite<char[]>(reportBufferSize);
  used = 0;
  std::setvbuf(handle, nullptr, _IONBF, 0);
}

ReportFile discardingReportFile(std::string fileName) {
  ReportFile file;
  file.name = std::move(fileName);
  return file;
}

[[gnu::noinline]] void handOnReport(ReportFile& file) {
  if (dropsText(file)) return;
  const size_t length = file.used;
  file.used = 0;
  if (length != 0 && file.handle != nullptr &&
      std::fwrite(file.buffer.get(), 1, length, file.handle) != length) {
    writeFailed(file);
  }
}

bool makeRoom(ReportFile& file) {
  if (dropsText(file)) return false;
  handOnReport(file);
  return true;
}

void writeReal(ReportFile& file, double value, int width, int decimals) {
  if (reportBufferSize - file.used < realTextCapacity && !makeRoom(file)) return;
  file.used += formatRealInto(file.buffer.get() + file.used, value, width, decimals);
}

void writeInteger(ReportFile& file, long value) {
  constexpr size_t room = 24;
  if (reportBufferSize - file.used < room && !makeRoom(file)) return;
  char* const at = file.buffer.get() + file.used;
  keepWritten(file, std::to_chars(at, at + room, value).ptr);
}

void endLine(ReportFile& file) { writeText(file, "\r\n"); }

void flushReport(ReportFile& file) {
  if (file.handle == nullptr) return;
  handOnReport(file);
  if (std::fflush(file.handle) != 0) writeFailed(file);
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

void refuseSharedReport(int descriptor, const std::string& path) {
  struct stat status {};
  if (::fstat(descriptor, &status) == 0 && status.st_nlink > 1) {
    ::close(descriptor);
    raiseRunError(accessDenied, "cannot create " + path +
                                    ": it has other hard links, and emptying it would empty them too");
  }
}

void emptyReportFile(ReportFile& file, int descriptor, const std::string& path) {
  if (::ftruncate(descriptor, 0) != 0) {
    raiseRunError(writeFault, "cannot create " + path + ": " + std::strerror(errno));
  }
  ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  std::FILE* handle = ::fdopen(descriptor, "wb");
  if (handle == nullptr) {
    const int error = errno;
    ::close(descriptor);
    raiseRunError(errorNumberForOpen(error, true), "cannot create " + path + ": " + std::strerror(error));
  }
  file = ReportFile(handle, path);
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
  const size_t buffered = file.used;
  file.used = 0;
  if (buffered != 0) std::fwrite(file.buffer.get(), 1, buffered, file.handle);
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
