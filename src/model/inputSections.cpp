/*
 * Walks a section line by line and stores each value at its index in the input table, with the
 * place of its text. Callers size the arrays with emptySection, then may read the lines in several
 * calls on the same values.
 */
#include "model/inputSections.h"

SectionValues emptySection(InputSection section) {
  const size_t count = inputsOf(section).size();
  SectionValues values;
  values.numbers.assign(count, 0.0);
  values.tokens.assign(count, ValueToken{});
  return values;
}

void readSectionLines(InputFile& file, InputSection section, int firstLine, int lastLine,
                      SectionValues& values) {
  const auto definitions = inputsOf(section);
  for (int line = firstLine; line <= lastLine; ++line) {
    for (size_t i = 0; i < definitions.size(); ++i) {
      if (definitions[i].line != line) continue;
      ValueToken& token = values.tokens[i];
      if (definitions[i].isText) {
        token.start = file.position;
        values.name = readName(file);
      } else {
        values.numbers[i] = readNumber(file, &token.start);
      }
      // After npos the token keeps the length and line it had.
      if (token.start != std::string::npos) {
        token.length = file.position - token.start;
        token.line = file.line;
      }
    }
    skipLine(file);
  }
}
