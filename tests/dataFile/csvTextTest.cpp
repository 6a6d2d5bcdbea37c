// The CSV conventions shared by the data file, the report tool and the
// ensemble: a field written by csvField is read back whole by splitCsvLine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/csvText.h"

TEST(CsvText, FieldsReadBackAsWritten) {
  const std::vector<std::string> fields{"plain", "a,b", "say \"hi\"", "two\r\nlines", "", "x"};
  std::string line;
  for (const std::string& field : fields) {
    if (!line.empty()) line += ',';
    line += csvField(field);
  }
  EXPECT_EQ(fields, splitCsvLine(line));
  // A carriage return outside quotes is a line end's, not a field's.
  EXPECT_EQ((std::vector<std::string>{"id", "name"}), splitCsvLine("id,name\r"));
}
