// A report file open for writing, and the few ways a value is put into it.
// Every write is checked; a failed write stops the run with error 101.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

struct ReportFile {
  ReportFile() = default;
  ReportFile(std::FILE* openHandle, std::string fileName)
      : handle(openHandle), name(std::move(fileName)) {}

  std::FILE* handle = nullptr;
  std::string name;  // file name, for error messages
  std::unique_ptr<char[]> buffer;  // the stream's buffer (reportBufferSize bytes)
};

inline constexpr size_t reportBufferSize = size_t{1} << 16;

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

void writeText(ReportFile& file, std::string_view text);
void writeReal(ReportFile& file, double value, int width, int decimals);
void writeInteger(ReportFile& file, long value);  // no padding
void endLine(ReportFile& file);                    // carriage return, line feed

// Writes out the buffered part; stops with 101 on failure.
void flushReport(ReportFile& file);

// Opens the file at `path` for reading and writing, creating it when
// missing, without following a symbolic link and without waiting on a FIFO,
// and checks that it is a regular file; its content stays until
// emptyReportFile. Returns the descriptor. Stops with 5 for a link or a file
// that is not regular, else as errorNumberForOpen says.
int openReportKeepingContent(const std::string& path);

// Empties the file open on `descriptor` and makes `file` (named `path`)
// write to it through a buffer of reportBufferSize bytes; stops with 101 or
// 203 when that fails.
void emptyReportFile(ReportFile& file, int descriptor, const std::string& path);

// Both steps for one file: creates (or empties) the file at `path`.
void createReportFile(ReportFile& file, const std::string& path);

// Writes out and closes an open file (an unopened one is left alone); stops
// with 101 on failure.
void closeReportFile(ReportFile& file);
