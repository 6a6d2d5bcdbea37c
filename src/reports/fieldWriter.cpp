#include "reports/fieldWriter.h"

#include <cassert>

// Both stay calls of their own, with the formatting inlined in them: the
// compiler would otherwise inline them into the report writer and call the
// formatting from there, about 0.3 M more instructions in a run. The values
// reach them computed: a report that drops its text drops them unformatted.
[[gnu::noinline]] void writeField(ReportFile& file, const FieldLayout& field, double value) {
  writeReal(file, value, field.width, field.decimals);
}

[[gnu::noinline]] void writeFields(ReportFile& file, std::span<const FieldLayout> fields,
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
