#include "reports/fieldWriter.h"

#include <cassert>

void writeField(ReportFile& file, const FieldLayout& field, double value) {
  writeReal(file, value, field.width, field.decimals);
}

void writeFields(ReportFile& file, std::span<const FieldLayout> fields,
                 std::initializer_list<double> values) {
  assert(fields.size() == values.size());
  const FieldLayout* field = fields.data();
  for (double value : values) {
    writeReal(file, value, field->width, field->decimals);
    ++field;
  }
}

void writeHeader(ReportFile& file, std::span<const std::string_view> lines) {
  for (std::string_view line : lines) {
    writeText(file, line);
    endLine(file);
  }
}
