// The syntax of a number as the input files and the reports write it, and
// its value: the one reader of number texts for every layer.
#pragma once

#include <string_view>

constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whether `token` has the syntax of a number: an optional sign, then digits
// with an optional point and optional further digits, or a point and digits,
// then an optional exponent (e or E, optional sign, digits).
bool isNumberToken(std::string_view token);

// The double nearest to a number token (see isNumberToken), ties to even;
// plus or minus infinity when it is beyond the range of a double. Converted
// with the floating-point traps held off.
double numberTokenValue(std::string_view token);
