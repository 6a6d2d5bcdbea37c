// A report file open for writing, and the few ways a value is put into it.
// Every write is checked; a failed write stops the run with error 101.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

struct ReportFile {
  std::FILE* handle = nullptr;
  std::string name;  // file name, for error messages
};

// Room that formatRealInto needs: the longest fixed-point text of a double
// (309 digits before the point) with up to 99 decimals and a field width
// up to 99.
inline constexpr size_t realTextCapacity = 512;

// Writes a real right-aligned in fixed-point notation in a field of `width`
// characters with `decimals` decimals, wider when the number needs it (as
// C's "%*.*f"), into `out` (realTextCapacity characters); returns its
// length. Widths and decimals are below 100.
size_t formatRealInto(char* out, double value, int width, int decimals);

void writeText(ReportFile& file, std::string_view text);
void writeReal(ReportFile& file, double value, int width, int decimals);
void writeInteger(ReportFile& file, long value);  // no padding
void endLine(ReportFile& file);                    // carriage return, line feed

// Writes out the buffered part; stops with 101 on failure.
void flushReport(ReportFile& file);

// The error number of a failed creation of a file or directory with errno
// `error`: 3 for a missing directory on the path, 5 for refused access, 101
// otherwise.
int errorNumberForCreate(int error);

// Creates (or empties) the file at `path` for writing; stops with 3 when its
// directory does not exist, 5 when access is refused, 101 otherwise.
void createReportFile(ReportFile& file, const std::string& path);

// Writes out and closes an open file (an unopened one is left alone); stops
// with 101 on failure.
void closeReportFile(ReportFile& file);
