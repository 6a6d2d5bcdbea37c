// One country's section of input.txt (after the world lines): six lines.
#pragma once

#include "model/callback.h"
#include "model/countryRecord.h"
#include "model/inputFile.h"
#include "model/startValue.h"

// Reads the next section into `country`, whatever name it carries, leaving
// `inputFile` at the start of the following section, and sets the country's
// other starting values. The lines (the name, four lines of values, a free
// line) are laid out by the input table (inputTable.h).
// As soon as the name is read, nameRead is called (the run shows it).
// `replaced` (of this section) stand in place of the values the text holds.
void readCountryData(InputFile& inputFile, CountryRecord& country, Callback<> nameRead,
                     std::span<const StartValue> replaced = {});
