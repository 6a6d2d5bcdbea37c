#include "reports/fieldWriter.h"

#include <cassert>

void writeField(ReportFile& file, const FieldLayout& field, double value) {
  writeReal(file, value, field.width, field.decimals);
}

void writeFields(ReportFile& file, std::span<const FieldLayout> fields,
                 std::initializer_list<double> values) {
  assert(fields.size() == values.size());
  // The fields are gathered and written in few pieces: one write per field
  // would cost more than formatting it.
  char text[4 * realTextCapacity];
  size_t used = 0;
  const FieldLayout* field = fields.data();
  for (double value : values) {
    if (sizeof text - used < realTextCapacity) {
      writeText(file, std::string_view(text, used));
      used = 0;
    }
    used += formatRealInto(text + used, value, field->width, field->decimals);
    ++field;
  }
  writeText(file, std::string_view(text, used));
}

void writeHeader(ReportFile& file, std::span<const std::string_view> lines) {
  for (std::string_view line : lines) {
    writeText(file, line);
    endLine(file);
  }
}
