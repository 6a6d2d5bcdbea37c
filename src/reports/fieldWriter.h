// Writes numbers by a report's field layout (reports/reportLayouts.h), so
// that each layout is defined once for the writers and the report tools.
#pragma once

#include <initializer_list>
#include <span>

#include "reports/reportFile.h"
#include "reports/reportLayouts.h"

// Writes values[i] with the width and decimals of fields[i]; the two lists
// have the same length.
void writeFields(ReportFile& file, std::span<const FieldLayout> fields,
                 std::initializer_list<double> values);

// Writes one value with the layout of `field`.
void writeField(ReportFile& file, const FieldLayout& field, double value);

// Writes header lines, each ended by a line end.
void writeHeader(ReportFile& file, std::span<const std::string_view> lines);
