/*
 * Checks how numbers, names and line ends are read from an input held in memory, and how a file on
 * disk is loaded into one. The reading tests put text straight into an InputFile; the readers move
 * its position and line forward, so each call goes on where the one before stopped. Bad tokens and
 * bad paths surface as RunError, which readError and loadError catch so that the number and
 * message can be compared. The loading tests work in a temporary directory of their own.
 */
#include "model/inputFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cfenv>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "model/runError.h"
#include "support/arithmeticStop.h"

namespace {

InputFile memoryFile(const std::string& content) {
  InputFile file;
  file.name = "input.txt";
  file.content = content;
  return file;
}

// The RunError that reading the next number raises (number 0 if none).
RunError readError(InputFile& file) {
  try {
    readNumber(file);
  } catch (const RunError& error) {
    return error;
  }
  return RunError(0, "");
}

TEST(ReadNumber, SeparatorsAreAllCharactersUpToBlank) {
  // The length 13 is given because the text holds a NUL, at which a plain C string would end. The
  // literal is split after \x1f because the hex escape would otherwise swallow the digit 3.
  InputFile file = memoryFile(std::string("  1\t2\x01\x1f" "3\0 4 \x7f", 13));
  EXPECT_EQ(readNumber(file), 1);
  EXPECT_EQ(readNumber(file), 2);
  EXPECT_EQ(readNumber(file), 3);
  EXPECT_EQ(readNumber(file), 4);
  // Code 127 is above 32, so it is a token (and not a number).
  EXPECT_EQ(readError(file).number, invalidNumericFormat);
}

TEST(ReadNumber, AcceptsDecimalNumbers) {
  struct Case { std::string token; double value; };
  const std::vector<Case> cases = {
      {"3", 3},         {"0.35", 0.35},      {"-1.5", -1.5},   {"2.5E-3", 2.5E-3},
      {"+.5", 0.5},     {"5.", 5},           {"1e+3", 1000},   {"7.47854E-06", 7.47854E-06},
      {"-0", 0},        {"000012", 12},
      {"1." + std::string(62, '0'), 1},  // 64 characters
  };
  for (const Case& c : cases) {
    InputFile file = memoryFile(c.token + "\r\n");
    EXPECT_EQ(readNumber(file), c.value) << c.token;
  }
}

TEST(ReadNumber, MalformedTokenStopsWith106NamingFileLineAndToken) {
  // The last token is one character longer than the longest accepted one of 64. The byte E9 is
  // negative where char is signed, so a signed comparison with 32 would take it for a separator.
  const std::vector<std::string> tokens = {
      "1e", "e5", ".", "+", "-", "1.2.3", "0x10", "inf", "nan", "1,5", "1e+", "1.5x", "--1",
      "\xe9", std::string(65, '1')};
  for (const std::string& token : tokens) {
    InputFile file = memoryFile("0 skipped\r\n" + token + " 7\r\n");
    readNumber(file);
    skipLine(file);
    RunError error = readError(file);
    EXPECT_EQ(error.number, invalidNumericFormat) << token;
    std::string message = error.what();
    EXPECT_NE(message.find("input.txt"), std::string::npos) << message;
    EXPECT_NE(message.find("line 2"), std::string::npos) << message;
    // The search text is the opening quote and at most 64 characters, so the message may cut the
    // 65-digit token short.
    std::string quoted = "\"";
    quoted.append(token, 0, 64);
    EXPECT_NE(message.find(quoted), std::string::npos) << message;
  }
}

TEST(ReadNumber, NumberTooLargeStopsWith205EvenWithArithmeticStops) {
  InputFile file = memoryFile("1e-400 4.9e-324 1e400 -1e400");
  double tiny = 0, subnormal = 0;
  RunError tooLarge(0, ""), tooNegative(0, "");
  int trapsAfter = 0;
  // The result 0 means that no arithmetic stop came out of the call: 1e-400 quietly becomes 0 and
  // the overflows arrive as RunError. The traps are queried inside the call, while they are in
  // force.
  EXPECT_EQ(arithmeticStopNumber([&] {
              tiny = readNumber(file);
              subnormal = readNumber(file);
              tooLarge = readError(file);
              tooNegative = readError(file);
              trapsAfter = fegetexcept();
            }),
            0);

  EXPECT_EQ(tiny, 0);
  EXPECT_GT(subnormal, 0);
  EXPECT_EQ(std::fpclassify(subnormal), FP_SUBNORMAL);
  EXPECT_EQ(tooLarge.number, floatingOverflow);
  EXPECT_NE(std::string(tooLarge.what()).find("\"1e400\""), std::string::npos);
  EXPECT_EQ(tooNegative.number, floatingOverflow);
  EXPECT_TRUE(trapsAfter & FE_OVERFLOW) << "the reader must leave the traps as it found them";
}

TEST(ReadNumber, EachKindOfLineEndCountsOneLine) {
  // CR LF is one line end but LF CR is two, which takes the count from 4 to 6 before the 5. After
  // a read the count is still that of the token's own line; the line end behind it is counted when
  // the next read passes it.
  InputFile file = memoryFile("1\r2\n3\r\n4\n\r5");
  std::vector<int> lines;
  for (int i = 0; i < 5; ++i) {
    readNumber(file);
    lines.push_back(file.line);
  }
  EXPECT_EQ(lines, (std::vector<int>{1, 2, 3, 4, 6}));
}

TEST(ReadNumber, LineNumbersGoPastTwoToThe31) {
  // The LF lifts the count to 2147483648, more than a 32-bit signed int can hold, so the counter
  // and the message both need a wider type.
  InputFile file = memoryFile("\nx");
  file.line = 2147483647;
  EXPECT_NE(std::string(readError(file).what()).find("line 2147483648:"), std::string::npos);
}

TEST(ReadNumber, AByteOrderMarkIsNamed) {
  for (const std::string& content : {std::string("\xEF\xBB\xBF" "1.5 2"), std::string("1.5 \xEF\xBB\xBF" "2")}) {
    InputFile file = memoryFile(content);
    RunError error(0, "");
    // With the mark at the very start the first read fails; in the other text the first read gives
    // 1.5 and the second one fails.
    for (int i = 0; i < 2 && error.number == 0; ++i) error = readError(file);
    EXPECT_EQ(error.number, invalidNumericFormat);
    EXPECT_NE(std::string(error.what()).find("byte-order mark (bytes EF BB BF)"), std::string::npos)
        << error.what();
  }
}

TEST(ReadNumber, BeyondTheEndReadsZeroWithOneWarning) {
  InputFile file = memoryFile("5\r\n");
  testing::internal::CaptureStderr();
  double first = readNumber(file);
  double second = readNumber(file);
  double third = readNumber(file);
  std::string warnings = testing::internal::GetCapturedStderr();
  EXPECT_EQ(first, 5);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(third, 0);
  EXPECT_TRUE(file.warnedAtEnd);
  EXPECT_NE(warnings.find("input.txt"), std::string::npos);
  // The first newline must also be the last character. With nothing captured, npos would equal
  // size() - 1, so it is the search for the file name above that proves a warning came.
  EXPECT_EQ(warnings.find('\n'), warnings.size() - 1) << "exactly one warning line: " << warnings;
}

TEST(ReadNumber, Code26EndsTheFile) {
  InputFile file = memoryFile("1\x1a 2\r\n3");
  EXPECT_EQ(readNumber(file), 1);
  skipLine(file);  // stops at the end mark
  testing::internal::CaptureStderr();
  EXPECT_EQ(readNumber(file), 0);
  testing::internal::GetCapturedStderr();

  // The end mark also closes a token directly before it, so the 8 is not joined to the 7.
  InputFile glued = memoryFile("7\x1a" "8");
  EXPECT_EQ(readNumber(glued), 7);
}

TEST(SkipLine, SkipsTextAfterValuesUpToAnyLineEnd) {
  InputFile file = memoryFile("1 comment 99\r\n2 x y\n3 zz\r4 -- 5\r\n");
  std::vector<double> values;
  for (int i = 0; i < 4; ++i) {
    values.push_back(readNumber(file));
    skipLine(file);
  }
  EXPECT_EQ(values, (std::vector<double>{1, 2, 3, 4}));
  EXPECT_EQ(file.line, 5);
  skipLine(file);  // at the end of the file: nothing happens
  EXPECT_EQ(file.position, file.content.size());
  EXPECT_EQ(file.line, 5);
}

// A name is a field of ten characters: up to nine from the line, then blanks. Leading blanks and
// tabs belong to it, unlike with numbers. readName must leave the line end in place: if it took
// it, the skipLine that follows would throw away the next line, here the 9.
TEST(ReadName, TakesUpToNineCharactersAndBlankFills) {
  struct Case { std::string line; std::string name; };
  const std::vector<Case> cases = {
      {"rich1\r\n9", "rich1     "},
      {"abcdefghijkl\r\n9", "abcdefghi "},
      {" a b\n9", " a b      "},
      {"tab\tin\r9", "tab\tin    "},
      {"\r\n9", "          "},
      {"\n9", "          "},
      {"", "          "},
      {"poor2\x1a", "poor2     "},
  };
  for (const Case& c : cases) {
    InputFile file = memoryFile(c.line);
    EXPECT_EQ(readName(file), c.name) << c.line;
    skipLine(file);
    if (c.line.back() == '9') {
      EXPECT_EQ(readNumber(file), 9) << "the next line follows the name line: " << c.line;
      EXPECT_EQ(file.line, 2);
    }
  }
}

class LoadInputFile : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = testing::TempDir() + "/inputFileXXXXXX";
    // mkdtemp replaces the six X in place, so the string must be writable and holds the real path
    // afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory = pattern;
  }
  void TearDown() override {
    std::string command = "rm -rf '" + directory + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  // Gives 0 on success and then leaves the message as it was, so a caller that reuses one string
  // clears it first.
  int loadError(const std::string& path, std::string& message) {
    InputFile file;
    try {
      loadInputFile(path, file);
    } catch (const RunError& error) {
      message = error.what();
      return error.number;
    }
    return 0;
  }
  std::string directory;
};

TEST_F(LoadInputFile, ReadsTheWholeFile) {
  std::string path = directory + "/input.txt";
  // The loader must keep the NUL and code 26 as they are; it is the readers that later treat them
  // as a separator and as the end.
  const std::string content("1 2\r\n\0x\x1a rest", 13);
  std::ofstream(path, std::ios::binary) << content;
  InputFile file;
  file.position = 3;
  file.warnedAtEnd = true;
  loadInputFile(path, file);
  EXPECT_EQ(file.content, content);
  EXPECT_EQ(file.name, path);
  EXPECT_EQ(file.position, 0u);
  EXPECT_EQ(file.line, 1);
  EXPECT_FALSE(file.warnedAtEnd);
}

TEST_F(LoadInputFile, FailuresStopWithTheirNumberNamingTheFile) {
  std::string regular = directory + "/plain";
  std::ofstream(regular) << "1";
  std::string message;
  EXPECT_EQ(loadError(directory + "/missing.txt", message), fileNotFound);
  EXPECT_NE(message.find("missing.txt"), std::string::npos);
  // A plain file stands where the path needs a directory, which is told apart from a missing file.
  EXPECT_EQ(loadError(regular + "/input.txt", message), pathNotFound);
  EXPECT_NE(message.find("plain/input.txt"), std::string::npos);
  EXPECT_EQ(loadError(directory, message), accessDenied);

  // Inputs may be links, to regular files only; a FIFO is refused at once
  // instead of waited on, and so is a file far larger than any input.
  const std::string fifo = directory + "/fifo", device = directory + "/zero",
                    loop = directory + "/loop", large = directory + "/large", link = directory + "/link";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(symlink("/dev/zero", device.c_str()), 0);
  ASSERT_EQ(symlink("loop", loop.c_str()), 0);
  ASSERT_EQ(symlink("plain", link.c_str()), 0);
  std::ofstream{large}.close();
  // 65 << 20 is 68157440 bytes, one MB above the limit of 64 MB. truncate needs an existing file,
  // hence the empty one made just before.
  ASSERT_EQ(truncate(large.c_str(), 65 << 20), 0);  // sparse: no disk space taken
  struct Case {
    std::string path;
    int number;
    const char* detail;
  };
  for (const Case& c : {Case{fifo, accessDenied, "it is a FIFO (an input must be a regular file)"},
                        Case{device, accessDenied, "it is a device"},
                        Case{loop, pathNotFound, "Too many levels of symbolic links"},
                        Case{large, accessDenied, "larger than 64 MB"}, Case{link, 0, ""}}) {
    message.clear();
    EXPECT_EQ(loadError(c.path, message), c.number) << c.path;
    EXPECT_NE(message.find(c.detail), std::string::npos) << message;
  }
}

TEST_F(LoadInputFile, UnreadableFileStopsWith5) {
  if (geteuid() == 0) {
    GTEST_SKIP() << "permissions do not bind the superuser";
  }
  std::string path = directory + "/inpop.txt";
  std::ofstream(path) << "1";
  chmod(path.c_str(), 0);
  std::string message;
  EXPECT_EQ(loadError(path, message), accessDenied);
  EXPECT_NE(message.find("inpop.txt"), std::string::npos);
}

}  // namespace
