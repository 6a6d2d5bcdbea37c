// The CSV conventions of the data file and the ensemble's files: reals at full
// precision in their shortest round-trip form, text fields quoted when they need it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reports/reportFile.h"  // shortestReal

// The whole of `text` read as a real, or nothing.
std::optional<double> parseReal(std::string_view text);

// The whole of `text` read as an integer, or nothing.
std::optional<long long> parseInteger(std::string_view text);

// `field` as a CSV field: quoted, with doubled quotes, when it holds a
// comma, a quote or a line end.
std::string csvField(std::string_view field);

// The fields of one CSV line (without its line end), quotes undone; a
// carriage return outside quotes is dropped.
std::vector<std::string> splitCsvLine(std::string_view line);

// Calls `each` with every complete line of `text` (one ending in '\n', the
// '\n' and a '\r' before it removed) and its end offset; returns the offset
// after the last complete line, so that a torn last line can be cut off.
template <typename Each>
std::size_t forEachLine(std::string_view text, Each each) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) return start;
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    each(line, end + 1);
    start = end + 1;
  }
}
