// Reading the lines of a section as the input table lays them out: each
// value in table order, the rest of every line skipped, free lines skipped
// whole. The readers and the scenario changes share this one walk.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "model/inputFile.h"
#include "model/inputTable.h"

// Where a value's text stands in its file.
struct ValueToken {
  size_t start = std::string::npos;  // npos: the file ended before the value
  size_t length = 0;
  int line = 0;                      // line number in the file, from 1
};

// One section's values, by the index of its table (inputsOf).
struct SectionValues {
  std::vector<double> numbers;  // 0 for the name
  std::string name;             // ten characters (country sections)
  std::vector<ValueToken> tokens;
};

SectionValues emptySection(InputSection section);

// Reads the lines `firstLine` to `lastLine` (from 1) of the current section.
void readSectionLines(InputFile& file, InputSection section, int firstLine, int lastLine,
                      SectionValues& values);
