// One country's section of input.txt (after the world lines): six lines.
#pragma once

#include <string_view>

#include "model/countryRecord.h"
#include "model/inputFile.h"

// Reads the next section into `country`, whatever name it carries, leaving
// `inputFile` at the start of the following section, and sets the country's
// other starting values. The lines hold, after their values, any text:
// (1) the name; (2) service technology, resource technology, service human
// capital, resource reserve, resource experience and its exponent; (3) wage
// and rent rate; (4) service, industry and resource capital; (5) education
// share, interest rate, environment capacity; (6) free text.
// As soon as the name is read, writeLine gets "!!!&&!!!" and the ten
// characters of the name (the console line; passed in because the console
// belongs to the reports).
void readCountryData(InputFile& inputFile, CountryRecord& country,
                     void (*writeLine)(std::string_view));
