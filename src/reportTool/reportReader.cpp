/*
 * Reads the fixed-format text reports of a run back into values, strictly by their layout. The
 * bytes of a file are split into lines, and a cursor then moves through each line while the
 * layout's segments say what must come next. Every character has to be accounted for, including
 * the padding of numbers and the carriage return before each line feed; the first deviation throws
 * an error with file, line and column. Values are collected in reading order, and a world value
 * repeated within a line is checked against its first copy and stored once.
 */
#include "reportTool/reportReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "model/inputFile.h"
#include "model/numberText.h"

namespace {

// One line of the report text, without its line end.
struct TextLine {
  // A view into the report text, which must outlive the line.
  std::string_view content;
  bool endsWithCrLf = false;
  bool endsWithLfOnly = false;  // a line feed without the carriage return
};

// The last line may lack a line end and then has neither flag set: "a\r\nb" gives "a" with CRLF
// and "b" with none. A final line end adds no empty line, and an empty text gives no lines at all.
std::vector<TextLine> splitLines(std::string_view text) {
  std::vector<TextLine> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t feed = text.find('\n', start);
    TextLine line;
    if (feed == std::string_view::npos) {
      line.content = text.substr(start);
      start = text.size();
    } else if (feed > start && text[feed - 1] == '\r') {
      line.content = text.substr(start, feed - 1 - start);
      line.endsWithCrLf = true;
      start = feed + 1;
    } else {
      line.content = text.substr(start, feed - start);
      line.endsWithLfOnly = true;
      start = feed + 1;
    }
    lines.push_back(line);
  }
  return lines;
}

// Where the reader stands: the line being split and whose values it holds.
struct LineCursor {
  // Held by reference, so a cursor must not outlive the file name it was made with.
  const std::string& file;
  std::string_view line;
  int lineNumber = 0;
  // Counted from 0, while lineNumber counts from 1; fail adds the 1 that turns it into a column.
  size_t position = 0;
  int year = 0;
  int ownCountry = 0;  // the country of a line group repeated per country
};

// Takes the position separately from the cursor, so a caller can point at the start of a field or
// at the exact bad character.
[[noreturn]] void fail(const LineCursor& cursor, size_t position, const std::string& problem) {
  throw ReportFormatError(cursor.file, cursor.lineNumber, static_cast<int>(position) + 1, problem);
}

// Only codes 32 to 126 are shown as they are; a tab becomes "byte 0x09", which keeps the message
// readable on one line.
std::string describeCharacter(char c) {
  auto code = static_cast<unsigned char>(c);
  if (code >= 32 && code < 127) {
    return std::string("'") + c + "'";
  }
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "byte 0x%02X", code);
  return buffer;
}

// "unexpected ..." for the character at `position`, or the end of the line.
std::string foundAt(const LineCursor& cursor, size_t position) {
  if (position >= cursor.line.size()) {
    return "the line ends";
  }
  return "found " + describeCharacter(cursor.line[position]);
}

// Country 0 is the world, for which no country is named.
std::string describeField(const FieldLayout& field, int country) {
  std::ostringstream text;
  text << field.variable;
  if (country != 0) {
    text << " of " << countryIds[country];
  }
  text << " (width " << field.width << ", " << field.decimals << " decimals)";
  return text.str();
}

// The text in double quotes (built by appending: GCC 12 warns wrongly on
// "literal" + std::string temporaries).
std::string quoted(std::string_view text) {
  std::string result = "\"";
  result.append(text).append("\"");
  return result;
}

// The position moves only after the whole text has matched; a mismatch is reported at its first
// differing character, and a line that is too short at its end.
void expectText(LineCursor& cursor, std::string_view expected, const std::string& what) {
  for (size_t i = 0; i < expected.size(); ++i) {
    size_t at = cursor.position + i;
    if (at >= cursor.line.size() || cursor.line[at] != expected[i]) {
      fail(cursor, at, "expected " + what + ", " + foundAt(cursor, at));
    }
  }
  cursor.position += expected.size();
}

// The text of one number field: its padding blanks, an optional minus,
// digits, the point and exactly `decimals` digits; the next field starts
// right after them.
std::string readFieldText(LineCursor& cursor, const FieldLayout& field, int country) {
  std::string_view line = cursor.line;
  size_t start = cursor.position;
  size_t at = start;
  // Blanks are only counted here; whether their number is right can be told once the length of the
  // number is known.
  while (at < line.size() && line[at] == ' ') {
    ++at;
  }
  size_t numberStart = at;
  if (at < line.size() && line[at] == '-') {
    ++at;
  }
  size_t digitsStart = at;
  while (at < line.size() && isDigit(line[at])) {
    ++at;
  }
  if (at == digitsStart) {
    fail(cursor, at, "expected a digit of " + describeField(field, country) + ", " + foundAt(cursor, at));
  }
  if (field.decimals > 0) {
    if (at >= line.size() || line[at] != '.') {
      fail(cursor, at,
           "expected the decimal point of " + describeField(field, country) + ", " + foundAt(cursor, at));
    }
    ++at;
    // Stopping after exactly this many decimals is what separates numbers printed without a blank
    // between them: with 2 decimals "1.2345.67" is read as 1.23, and the next field starts at
    // "45.67".
    for (int i = 0; i < field.decimals; ++i, ++at) {
      if (at >= line.size() || !isDigit(line[at])) {
        fail(cursor, at, "expected a decimal of " + describeField(field, country) + ", " + foundAt(cursor, at));
      }
    }
  }
  // The number must be right-aligned in its width. With width 8, "-12.50" has 6 characters and
  // needs exactly 2 blanks; a number of 8 or more characters needs none and may run past the
  // width. Any other count means that the columns have shifted.
  size_t length = at - numberStart;
  size_t width = static_cast<size_t>(field.width);
  size_t padding = length < width ? width - length : 0;
  if (numberStart - start != padding) {
    fail(cursor, start,
         describeField(field, country) + " holds " + std::to_string(length) + " characters after " +
             std::to_string(numberStart - start) + " blanks; it needs " + std::to_string(padding) +
             " blanks");
  }
  cursor.position = at;
  return std::string(line.substr(numberStart, length));
}

// The first text seen for a world variable on the current line, kept to check its repeats.
struct WorldCopy {
  std::string_view variable;
  std::string text;
};

// Reads the fields in layout order and appends their values. A world field can stand in several
// country blocks of one line: the first copy is stored under country 0, and later ones must match
// it and add nothing.
void readFields(LineCursor& cursor, std::span<const FieldLayout> fields, int country,
                std::vector<WorldCopy>& worldCopies, std::vector<ReportValue>& values) {
  for (const FieldLayout& field : fields) {
    size_t start = cursor.position;
    std::string text = readFieldText(cursor, field, country);
    if (field.worldValue) {
      bool seen = false;
      for (const WorldCopy& copy : worldCopies) {
        if (copy.variable == field.variable) {
          seen = true;
          // Compares the printed text rather than the number, so "0.0" and "-0.0" count as
          // different.
          if (copy.text != text) {
            fail(cursor, start,
                 "the world value " + std::string(field.variable) + " of " + std::string(countryIds[country]) +
                     " is " + text + ", not " + copy.text + " as in the first block of the line");
          }
        }
      }
      if (seen) {
        continue;
      }
      worldCopies.push_back({field.variable, text});
    }
    // The number is taken before the text is moved into the value. The value also keeps a pointer
    // to its field, so the layout must outlive the values.
    double value = numberTokenValue(text);
    values.push_back({cursor.year, field.worldValue ? 0 : country, field.variable, std::move(text), value, &field, {}});
  }
}

// Works through the segments from left to right, each one starting where the last stopped. The
// year comes from the cursor and is checked against the line, never taken from it.
void readLine(LineCursor& cursor, const LineLayout& layout, std::vector<ReportValue>& values,
              std::array<std::string, countryIds.size()>& names) {
  // Starts empty for each line, so world values are compared within a line and not across lines.
  std::vector<WorldCopy> worldCopies;
  for (const SegmentLayout& segment : layout.segments) {
    switch (segment.kind) {
      case SegmentKind::literal:
        expectText(cursor, segment.text, quoted(segment.text));
        break;
      case SegmentKind::yearNumber:
        expectText(cursor, std::to_string(cursor.year), "the year " + std::to_string(cursor.year));
        break;
      case SegmentKind::name: {
        size_t start = cursor.position;
        // The name takes up its full fixed length, padding included, or the segments after it
        // would be read from the wrong column.
        for (int i = 0; i < reportNameLength; ++i, ++cursor.position) {
          if (cursor.position >= cursor.line.size()) {
            fail(cursor, cursor.position,
                 "the line ends inside the name of " + std::string(countryIds[cursor.ownCountry]) +
                     " (" + std::to_string(reportNameLength) + " characters)");
          }
        }
        std::string_view name = cursor.line.substr(start, reportNameLength);
        // For a name of blanks only, find_last_not_of returns npos, and adding 1 wraps to 0, which
        // leaves an empty name.
        name = name.substr(0, name.find_last_not_of(' ') + 1);
        names[static_cast<size_t>(cursor.ownCountry)] = std::string(name);
        break;
      }
      case SegmentKind::worldFields:
        readFields(cursor, segment.fields, 0, worldCopies, values);
        break;
      case SegmentKind::countryBlocks:
        for (size_t i = 0; i < segment.countries.size(); ++i) {
          // The separator stands between blocks only: three countries need it twice, and none is
          // expected before the first or after the last.
          if (i > 0 && !segment.text.empty()) {
            expectText(cursor, segment.text, quoted(segment.text) + " between country blocks");
          }
          readFields(cursor, segment.fields, segment.countries[i], worldCopies, values);
        }
        break;
      case SegmentKind::ownFields:
        readFields(cursor, segment.fields, cursor.ownCountry, worldCopies, values);
        break;
    }
  }
  // Catches lines with more columns than the layout knows, which would otherwise go unnoticed.
  if (cursor.position != cursor.line.size()) {
    fail(cursor, cursor.position, "unexpected text after the last field: " + foundAt(cursor, cursor.position));
  }
}

// Called after the line's content has been read, so a wrong or missing field is reported in
// preference to a bad line end. A cut in the middle of a number shows up there; a cut just before
// the line end shows up here.
void checkLineEnd(const LineCursor& cursor, const TextLine& line) {
  if (line.endsWithLfOnly) {
    fail(cursor, line.content.size(), "the line ends with a line feed without a carriage return");
  }
  if (!line.endsWithCrLf) {
    fail(cursor, line.content.size(), "the last line has no line end (the report is cut off)");
  }
}

}  // namespace

std::string readRegularFile(const std::filesystem::path& file) {
  // Only builds the exception; the callers throw it.
  auto refuse = [&](const std::string& why) { return ReportFileError("cannot read " + file.string() + ": " + why); };
  // Checked before opening too: opening a device may already act on it.
  struct stat status {};
  // A failing stat is passed over because the open below then reports the reason.
  if (stat(file.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
    throw refuse(std::string("it is ") + fileKind(status.st_mode));
  }
  // O_NONBLOCK: opening a FIFO without a writer would wait for one.
  int descriptor = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0) {
    throw refuse(std::strerror(errno));
  }
  // Checked again on the open descriptor, since the path may have come to name something else
  // after the first check.
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    // Saved before close, which may overwrite errno.
    int cause = errno;
    close(descriptor);
    throw refuse(S_ISREG(status.st_mode) ? std::strerror(cause) : std::string("it is ") + fileKind(status.st_mode));
  }
  std::string text;
  char buffer[65536];
  for (;;) {
    ssize_t got = read(descriptor, buffer, sizeof buffer);
    // A read interrupted by a signal has lost nothing and is simply repeated.
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      int cause = errno;
      close(descriptor);
      throw ReportFileError("cannot read " + file.string() + ": " + std::strerror(cause));
    }
    if (got == 0) {
      break;
    }
    // The bytes are kept unchanged; converting line ends here would defeat the later check for
    // carriage returns.
    text.append(buffer, static_cast<size_t>(got));
  }
  close(descriptor);
  return text;
}

// An empty text is accepted and gives no values. Otherwise the complete header must be there,
// followed by any number of whole periods, including none.
ReportValues readReportText(const ReportLayout& layout, std::string_view text, const std::string& fileName) {
  ReportValues result;
  result.layout = &layout;
  std::vector<TextLine> lines = splitLines(text);
  size_t next = 0;
  auto cursorFor = [&](size_t index, int year, int country) {
    LineCursor cursor{fileName, lines[index].content, static_cast<int>(index) + 1};
    cursor.year = year;
    cursor.ownCountry = country;
    return cursor;
  };
  if (lines.empty()) {
    return result;
  }
  for (std::string_view header : layout.header) {
    if (next >= lines.size()) {
      throw ReportFormatError(fileName, static_cast<int>(next) + 1, 1, "the report ends inside its header");
    }
    LineCursor cursor = cursorFor(next, 0, 0);
    expectText(cursor, header, "the header text");
    if (cursor.position != cursor.line.size()) {
      fail(cursor, cursor.position, "unexpected text after the header: " + foundAt(cursor, cursor.position));
    }
    checkLineEnd(cursor, lines[next]);
    ++next;
  }
  // The text may end between two periods, as in a run that stopped early, but not within one. The
  // year is derived by counting: with firstYear 1 and yearStep 5 the periods are 1, 6, 11. A pass
  // whose groups all start later uses no line and just moves the year on.
  for (int year = layout.firstYear; next < lines.size(); year += layout.yearStep) {
    for (const LineGroup& group : layout.period) {
      if (year < group.fromYear) {
        continue;
      }
      // A group without countries is read once with country 0; the array is static so that the
      // span over it stays valid.
      static constexpr int once[] = {0};
      std::span<const int> countries = group.countries.empty() ? std::span<const int>(once) : group.countries;
      for (int country : countries) {
        // All lines of one country come before those of the next.
        for (const LineLayout& lineLayout : group.lines) {
          if (next >= lines.size()) {
            throw ReportFormatError(fileName, static_cast<int>(next) + 1, 1,
                                    "the report ends inside the lines of year " + std::to_string(year));
          }
          LineCursor cursor = cursorFor(next, year, country);
          readLine(cursor, lineLayout, result.values, result.countryNames);
          checkLineEnd(cursor, lines[next]);
          ++next;
        }
      }
    }
  }
  return result;
}

ReportValues readReportFile(const ReportLayout& layout, const std::filesystem::path& file) {
  return readReportText(layout, readRegularFile(file), file.string());
}

// The results follow the order of reportLayouts. The first file that is missing or malformed
// throws, so no partial list is returned.
std::vector<ReportValues> readRunReports(const std::filesystem::path& runDirectory) {
  std::vector<ReportValues> reports;
  for (const ReportLayout& layout : reportLayouts) {
    reports.push_back(readReportFile(layout, runDirectory / layout.fileName));
  }
  return reports;
}
