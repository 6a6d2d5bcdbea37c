// A report file open for writing, and the few ways a value is put into it.
// Every write is checked; a failed write stops the run with error 101.
#pragma once

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

inline constexpr size_t reportBufferSize = size_t{1} << 16;

// The text written is gathered in `buffer` and handed to the stream, which
// keeps no buffer of its own, a whole buffer at a time. A report that goes
// nowhere (discardingReportFile, or one never opened) has no buffer and
// counts as full, so that every write takes the way that makes room, where
// its text is dropped before it is formatted.
struct ReportFile {
  ReportFile() = default;
  // Writes to `openHandle` (a null one is kept as it is, unopened).
  ReportFile(std::FILE* openHandle, std::string fileName);

  std::FILE* handle = nullptr;
  std::string name;  // file name, for error messages
  std::unique_ptr<char[]> buffer;  // reportBufferSize bytes, of which the first `used` are not yet handed on
  size_t used = reportBufferSize;
};

// A report that drops its text unformatted: no buffer and no stream.
ReportFile discardingReportFile(std::string fileName);

inline bool dropsText(const ReportFile& file) { return file.buffer == nullptr; }

// Hands the buffered text on (as handOnReport); false, with nothing done,
// for a report that drops its text.
bool makeRoom(ReportFile& file);

// For a run that is stopping: writes out what is buffered and cuts the file
// back to the end of its last whole line, so that no part of a line stays.
// Failures are ignored (the stop is reported already).
void keepWholeLines(ReportFile& file);

// Room that formatRealInto needs: the longest fixed-point text of a double
// (309 digits before the point) with up to 99 decimals and a field width
// up to 99.
inline constexpr size_t realTextCapacity = 512;

// Writes a real right-aligned in fixed-point notation in a field of `width`
// characters with `decimals` decimals, wider when the number needs it (as
// C's "%*.*f"), into `out` (realTextCapacity characters); returns its
// length. Widths and decimals are below 100.
size_t formatRealInto(char* out, double value, int width, int decimals);

// The shortest decimal text that reads back as exactly `value` ("inf",
// "-inf" and "nan" for the values that are no numbers).
std::string shortestReal(double value);

// Hands the buffered text to the stream and empties the buffer (the text is
// dropped when that fails, or when there is no stream); stops with 101 on
// failure. Nothing for a report that drops its text.
void handOnReport(ReportFile& file);

inline void writeText(ReportFile& file, std::string_view text) {
  while (text.size() >= reportBufferSize - file.used) {
    if (dropsText(file)) return;
    const size_t part = reportBufferSize - file.used;
    std::memcpy(file.buffer.get() + file.used, text.data(), part);
    file.used = reportBufferSize;
    handOnReport(file);
    text.remove_prefix(part);
  }
  std::memcpy(file.buffer.get() + file.used, text.data(), text.size());
  file.used += text.size();
}

// Room for `size` characters (at most reportBufferSize) after the text
// buffered, handing that on first when there is less; the caller writes
// there and then calls keepWritten with the end of what it wrote. Only for
// a report that keeps its text.
inline char* roomFor(ReportFile& file, size_t size) {
  if (reportBufferSize - file.used < size) handOnReport(file);
  return file.buffer.get() + file.used;
}
inline void keepWritten(ReportFile& file, const char* end) {
  file.used = static_cast<size_t>(end - file.buffer.get());
}

void writeReal(ReportFile& file, double value, int width, int decimals);
void writeInteger(ReportFile& file, long value);  // no padding
void endLine(ReportFile& file);                    // carriage return, line feed

// Writes out what is buffered; stops with 101 on failure.
void flushReport(ReportFile& file);

// Opens the file at `path` for reading and writing, creating it when
// missing, without following a symbolic link and without waiting on a FIFO,
// and checks that it is a regular file; its content stays until
// emptyReportFile. Returns the descriptor. Stops with 5 for a link or a file
// that is not regular, else as errorNumberForOpen says.
int openReportKeepingContent(const std::string& path);

// Stops with 5 (closing `descriptor`) when the file open on it has other
// names too: emptying it (say a copy made with cp -al) would empty those.
void refuseSharedReport(int descriptor, const std::string& path);

// Empties the file open on `descriptor` and makes `file` (named `path`)
// write to it through a buffer of reportBufferSize bytes; stops with 101 or
// 203 when that fails.
void emptyReportFile(ReportFile& file, int descriptor, const std::string& path);

// Both steps for one file: creates (or empties) the file at `path`.
void createReportFile(ReportFile& file, const std::string& path);

// Writes out and closes an open file (an unopened one is left alone); stops
// with 101 on failure.
void closeReportFile(ReportFile& file);
